#include "src/data/File/HierarchicalFile.h"

#include "src/data/File/HierarchicalFileImpl.h"
#include "src/data/File/RecordOutline.h"
#include "src/data/File/SafeFileWriter.h"
#include "src/data/File/XmlMarkup.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace orvale {

namespace {
constexpr int Indentation = 4;

void logError(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

// Why a text was refused, or an empty message.
struct Refusal
{
    QString message;
    qint64 line = 0;
    qint64 column = 0;
    bool outOfMemory = false; // the text was too large to read; message and position are empty
};

Refusal TooDeep(const QXmlStreamReader& reader)
{
    return {QStringLiteral("elements nested deeper than %1 levels").arg(HierarchicalFile::kMaxDepth),
            reader.lineNumber(), reader.columnNumber()};
}

// Where the first tag with more quoted values than an element may have attributes
// begins; null when there is none. Comments, character data and processing
// instructions are passed as the reader passes them. From a document type
// declaration on, every '<' begins a tag, one in a comment or in the declaration too,
// so that no tag the reader will meet is missed, not even one in an entity's value.
// Each byte is looked at once.
const char* TagWithTooManyAttributes(const char* begin, const char* end)
{
    bool declared = false;
    for (const char* lt = XmlMarkup::Find(begin, end, '<'); lt != nullptr;)
    {
        if (!declared && (lt[1] == '!' || lt[1] == '?'))
        {
            const XmlMarkup::Span markup = XmlMarkup::End(lt, end);
            if (markup.end)
            {
                lt = XmlMarkup::Find(markup.end, end, '<');
                continue;
            }
            // Never closed, the reader meets no tag after it.
            if (!XmlMarkup::IsDeclaration(lt, end))
                return nullptr;
            declared = true;
        }
        const XmlMarkup::Span span = XmlMarkup::TagEnd(lt + 1, end);
        if (span.quotedValues > HierarchicalFile::kMaxAttributes)
            return lt;
        if (!span.end)
            return nullptr;
        lt = span.cut ? span.end : XmlMarkup::Find(span.end, end, '<');
    }
    return nullptr;
}

// The refusal of a text with a tag of too many attributes, at the tag's '<' (line
// and column counted from 1, the column in bytes); an empty message when there is none.
Refusal CheckAttributeCount(const QByteArray& bytes)
{
    const char* const begin = bytes.constData();
    const char* const tag = TagWithTooManyAttributes(begin, begin + bytes.size());
    if (!tag)
        return {};
    const auto lineStart = std::find(std::make_reverse_iterator(tag), std::make_reverse_iterator(begin), '\n').base();
    return {QStringLiteral("an element with more than %1 attributes").arg(HierarchicalFile::kMaxAttributes),
            1 + std::count(begin, tag, '\n'), 1 + (tag - lineStart)};
}

// Reads the elements one after the other, without recursion, and stops at the first
// level deeper than the bound or at the first error, with its position.
template <typename Input>
Refusal CheckStructure(const Input& input)
{
    QXmlStreamReader reader(input);
    int depth = 0;
    while (!reader.atEnd())
    {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > HierarchicalFile::kMaxDepth)
            return TooDeep(reader);
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError())
        return {reader.errorString(), reader.lineNumber(), reader.columnNumber()};
    return {};
}

// Reads the text with Qt's DOM builder once its structure has passed the check above:
// two passes over the text. Qt's builder over a stream reader keeps its own stack of
// open elements and so does not recurse per level, but its time grows much faster
// than the depth: a text nested tens of thousands of levels deep must never reach it.
template <typename Input>
Refusal ParseInTwoPasses(const Input& input, QDomDocument& document)
{
    document.clear();
    Refusal refusal = CheckStructure(input);
    if (!refusal.message.isEmpty())
        return refusal;
    QString message;
    int line = 0;
    int column = 0;
    QXmlStreamReader reader(input);
    if (document.setContent(&reader, false, &message, &line, &column))
        return {};
    document.clear();
    return {message, line, column};
}

// Reads the text into the document in one pass, building the nodes as Qt's DOM
// builder does (without namespace processing) while counting the depth, and stops
// with an empty document at the first element deeper than the bound or at the first
// error, with the same message and position as the check above. The tokenizer is
// most of the time a load takes, so it runs once. A text with a document type
// declaration or an entity the reader leaves unresolved is read in two passes by
// Qt's own builder instead, which knows what to make of them. No recursion: the
// open elements are the chain of parents of `open`.
template <typename Input>
Refusal Parse(const Input& input, QDomDocument& document)
{
    QXmlStreamReader reader(input);
    // The innermost open element; null outside the root. (The document's own node
    // comes into being only with its first node, so it is not kept in here.)
    QDomNode open;
    const auto append = [&](const QDomNode& node) {
        return open.isNull() ? document.appendChild(node) : open.appendChild(node);
    };
    int depth = 0;
    while (!reader.atEnd())
    {
        switch (reader.readNext())
        {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty())
            {
                // The declaration becomes a processing instruction, as Qt's builder makes it.
                QString data = QStringLiteral("version='%1'").arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty())
                    data += QStringLiteral(" encoding='%1'").arg(reader.documentEncoding());
                if (reader.isStandaloneDocument())
                    data += QStringLiteral(" standalone='yes'");
                append(document.createProcessingInstruction(QStringLiteral("xml"), data));
            }
            break;
        case QXmlStreamReader::StartElement:
        {
            if (++depth > HierarchicalFile::kMaxDepth)
            {
                document.clear();
                return TooDeep(reader);
            }
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes)
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            open = append(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            open = --depth == 0 ? QDomNode() : open.parentNode();
            break;
        case QXmlStreamReader::Characters:
            // Blank text and CDATA are dropped, blank by Unicode's measure too.
            if (!reader.isWhitespace())
            {
                const QString text = reader.text().toString();
                if (!text.trimmed().isEmpty())
                    append(reader.isCDATA() ? QDomNode(document.createCDATASection(text))
                                            : QDomNode(document.createTextNode(text)));
            }
            break;
        case QXmlStreamReader::Comment:
            append(document.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(document.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                        reader.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return ParseInTwoPasses(input, document);
        default:
            break;
        }
    }
    if (reader.hasError())
    {
        document.clear();
        return {reader.errorString(), reader.lineNumber(), reader.columnNumber()};
    }
    return {};
}

// The bytes without the runs of blanks (space, tab, line ends) that stand alone
// between two pieces of markup, such as the indentation before each element of a
// file this class wrote. The builder drops such runs anyway, but the tokenizer
// spends most of a deeply nested file's time on them: in a venue 50 levels deep
// they are four fifths of the file. Null when the bytes are not plainly UTF-8 (a
// byte-order mark of another form, a zero byte at the start or a declaration, which
// may name another encoding), hold a document type declaration, end inside markup
// or hold a tag cut short by a '<': those are read as they are.
QByteArray WithoutIndentation(const QByteArray& bytes)
{
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    const QByteArray head(begin, static_cast<int>(std::min<std::ptrdiff_t>(end - begin, 5)));
    if (head.contains('\0') || head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") || head.startsWith("<?xml"))
        return {};

    QByteArray out;
    out.reserve(bytes.size());
    out.append(bytes.constData(), static_cast<int>(begin - bytes.constData()));
    bool afterMarkup = false;
    for (const char* p = begin; p < end;)
    {
        const char* open = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!open)
        {
            out.append(p, static_cast<int>(end - p));
            break;
        }
        if (!afterMarkup || !XmlMarkup::AllBlank(p, open))
            out.append(p, static_cast<int>(open - p));
        const XmlMarkup::Span markup = XmlMarkup::End(open, end);
        if (!markup.end || markup.cut)
            return {};
        out.append(open, static_cast<int>(markup.end - open));
        p = markup.end;
        afterMarkup = true;
    }
    return out;
}

// Reads the bytes of a file into the document: the one reader of every file. The text
// without its indentation builds the same document faster; a text refused is read
// again as it is, for the message and position in the file.
Refusal ParseFile(const QByteArray& bytes, QDomDocument& document)
{
    try
    {
        Refusal refusal = CheckAttributeCount(bytes);
        if (!refusal.message.isEmpty())
            return refusal;
        const QByteArray compact = WithoutIndentation(bytes);
        if (!compact.isNull())
            refusal = Parse(compact, document);
        if (compact.isNull() || !refusal.message.isEmpty())
            refusal = Parse(bytes, document);
        return refusal;
    }
    catch (const std::bad_alloc&)
    {
        document.clear();
        Refusal refusal;
        refusal.outOfMemory = true;
        return refusal;
    }
}

// The refusal ParseFile would give the bytes, without building their document. (Both
// read with the same reader and bounds; the document builder refuses nothing more in
// a text without a document type declaration.)
Refusal CheckFile(const QByteArray& bytes)
{
    try
    {
        Refusal refusal = CheckAttributeCount(bytes);
        if (refusal.message.isEmpty())
            refusal = CheckStructure(bytes);
        return refusal;
    }
    catch (const std::bad_alloc&)
    {
        Refusal refusal;
        refusal.outOfMemory = true;
        return refusal;
    }
}

bool IsRefused(const Refusal& refusal)
{
    return refusal.outOfMemory || !refusal.message.isEmpty();
}

void LogRefusal(const QString& path, const Refusal& refusal)
{
    if (refusal.outOfMemory)
        logError(QStringLiteral("Unable to parse %1 - out of memory").arg(path));
    else
        logError(QStringLiteral("Unable to parse %1 - %2 - line %3, col %4")
                     .arg(path, refusal.message)
                     .arg(refusal.line)
                     .arg(refusal.column));
}

// The whole file; false (logged) when it cannot be opened or is too large to hold.
bool ReadBytes(const QString& path, QByteArray& bytes)
{
    QFile device(path);
    // Read as bytes: the XML reader makes line ends uniform itself, and the text
    // mode would read a large file in small pieces.
    if (!device.open(QIODevice::ReadOnly))
    {
        logError(QStringLiteral("Unable to open %1 for reading").arg(path));
        return false;
    }
    try
    {
        bytes = device.readAll();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        LogRefusal(path, Refusal{QString(), 0, 0, true});
        return false;
    }
}

// Judging a file's records reads at most this many times its size, and this much
// more whatever its size; a file that would take more (many damaged records spread
// over many records, or behind a long head that each reading holds) is refused whole.
constexpr qint64 kMaxReadingPerFileByte = 8;
constexpr qint64 kReadingAlwaysAllowed = 1024 * 1024;

enum class Judgement
{
    Done,
    DamageOutsideRecords,
    TooManyDamaged,
    TooMuchReading
};

// The bytes in [from, to) without what the outline tells apart from the records
// (text between records, before the root or after it).
QByteArray WithoutText(const QByteArray& bytes, const RecordOutline& outline, int from, int to)
{
    QByteArray kept;
    for (const RecordOutline::Text& piece : outline.TextBetweenRecords())
    {
        if (piece.end <= from || piece.begin >= to)
            continue;
        kept.append(bytes.constData() + from, piece.begin - from);
        from = piece.end;
    }
    kept.append(bytes.constData() + from, to - from);
    return kept;
}

// Judges the records of a file that did not parse whole, each by the reader as the
// file would be read, between the file's own head and tail (without the text the
// outline tells apart), so that the declaration, the encoding and the depth count as
// in the whole file: `damaged` marks those the reader refuses, `lost` names them in
// file order. Head and tail are read alone first: damage there is no record's. A
// record whose markup is not whole is read alone (it is refused; the reading says
// why). The whole ones are read in runs: a run whose reading is accepted holds no
// damaged record, since the reader accepts each of its records alone too. A run that
// is refused is split at the record that holds its middle byte, which is read alone,
// and the records before and after it are judged as runs. So the reading grows with
// the damage, not with the number of records (each reading costs far more than its
// bytes), and a large record is read alone at once rather than with every run it
// splits from. Stops before reading when more records are not whole than a file may
// lose, at the first damaged record past that many, or when the reading would pass
// its bound.
Judgement JudgeRecords(const QByteArray& bytes, const RecordOutline& outline, std::vector<bool>& damaged,
                       std::vector<HierarchicalFile::SkippedRecord>& lost, HierarchicalFile::ReadingWork& work)
{
    const std::vector<RecordOutline::Record>& records = outline.Records();
    const char* const data = bytes.constData();
    const qint64 bound = kMaxReadingPerFileByte * bytes.size() + kReadingAlwaysAllowed;
    qint64 read = 0;
    const auto broken = std::count_if(records.begin(), records.end(), [](const auto& r) { return !r.whole; });
    if (broken > HierarchicalFile::kMaxDamagedRecords)
        return Judgement::TooManyDamaged;
    std::vector<QString> reasons(records.size());
    std::size_t damagedCount = 0;
    const QByteArray head = WithoutText(bytes, outline, 0, outline.HeadEnd());
    const QByteArray tail = WithoutText(bytes, outline, outline.TailBegin(), bytes.size());
    // Reads the records of the given indices between the head and the tail; false
    // once the reading would pass its bound.
    const auto refused = [&](const std::size_t* first, const std::size_t* last, Refusal& why) {
        QByteArray text = head;
        for (const std::size_t* i = first; i != last; ++i)
            text.append(data + records[*i].begin, records[*i].end - records[*i].begin);
        text.append(tail);
        work.bytes += text.size();
        ++work.documents;
        read += text.size();
        if (read > bound)
            return false;
        why = CheckFile(text);
        return true;
    };
    const auto markDamaged = [&](std::size_t index, const Refusal& why) {
        damaged[index] = true;
        reasons[index] = why.outOfMemory ? QStringLiteral("out of memory") : why.message;
        return ++damagedCount <= static_cast<std::size_t>(HierarchicalFile::kMaxDamagedRecords);
    };

    Refusal frame;
    if (!refused(nullptr, nullptr, frame))
        return Judgement::TooMuchReading;
    if (IsRefused(frame))
        return Judgement::DamageOutsideRecords;

    std::vector<std::size_t> whole;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].whole)
        {
            whole.push_back(i);
            continue;
        }
        Refusal why;
        if (!refused(&i, &i + 1, why))
            return Judgement::TooMuchReading;
        if (IsRefused(why) && !markDamaged(i, why))
            return Judgement::TooManyDamaged;
    }

    // The runs [first, last) of `whole` still to judge, the next one last.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    const auto split = [&](std::size_t first, std::size_t last) {
        const int begin = records[whole[first]].begin;
        const int middle = begin + (records[whole[last - 1]].end - begin) / 2;
        const auto holder = std::upper_bound(whole.begin() + static_cast<std::ptrdiff_t>(first),
                                             whole.begin() + static_cast<std::ptrdiff_t>(last), middle,
                                             [&](int at, std::size_t r) { return at < records[r].begin; });
        const std::size_t alone = std::max(first, static_cast<std::size_t>(holder - whole.begin()) - 1);
        if (alone + 1 < last)
            runs.emplace_back(alone + 1, last);
        runs.emplace_back(alone, alone + 1);
        if (first < alone)
            runs.emplace_back(first, alone);
    };
    // The whole file was refused: all its records together would be too, unless what
    // stands between them, or a record that is not whole, is what the reader refused.
    if (whole.size() > 1 && whole.size() == records.size() && outline.TextBetweenRecords().empty())
        split(0, whole.size());
    else if (!whole.empty())
        runs.emplace_back(0, whole.size());
    while (!runs.empty())
    {
        const auto [first, last] = runs.back();
        runs.pop_back();
        Refusal why;
        if (!refused(whole.data() + first, whole.data() + last, why))
            return Judgement::TooMuchReading;
        if (!IsRefused(why))
            continue;
        if (last - first > 1)
            split(first, last);
        else if (!markDamaged(whole[first], why))
            return Judgement::TooManyDamaged;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (damaged[i])
            lost.push_back({RecordOutline::Name(bytes, records[i]), reasons[i]});
    }
    return Judgement::Done;
}

// The bytes without the damaged records and without the text between records.
QByteArray WithoutDamage(const QByteArray& bytes, const RecordOutline& outline, const std::vector<bool>& damaged)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    int from = 0;
    const auto leaveOut = [&](int begin, int end) {
        kept.append(bytes.constData() + from, begin - from);
        from = end;
    };
    const std::vector<RecordOutline::Record>& records = outline.Records();
    const std::vector<RecordOutline::Text>& text = outline.TextBetweenRecords();
    auto nextText = text.begin();
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        for (; nextText != text.end() && nextText->begin < records[i].begin; ++nextText)
            leaveOut(nextText->begin, nextText->end);
        if (damaged[i])
            leaveOut(records[i].begin, records[i].end);
    }
    for (; nextText != text.end(); ++nextText)
        leaveOut(nextText->begin, nextText->end);
    kept.append(bytes.constData() + from, bytes.size() - from);
    return kept;
}

void LogTextLeftOut(const QString& path, const QByteArray& bytes, const std::vector<RecordOutline::Text>& text)
{
    const char* const begin = bytes.constData();
    int size = 0;
    for (const RecordOutline::Text& piece : text)
        size += piece.end - piece.begin;
    const qint64 firstLine = 1 + std::count(begin, begin + text.front().begin, '\n');
    const qint64 lastLine = firstLine + std::count(begin + text.front().begin, begin + text.back().end - 1, '\n');
    logError(QStringLiteral("Text outside the records of %1 left out: %2 byte(s) from line %3 to line %4")
                 .arg(path)
                 .arg(size)
                 .arg(firstLine)
                 .arg(lastLine));
}

} // namespace

void HierarchicalFile::Impl::SetTopLevelElement(HierarchicalFileElement& element)
{
    document.appendChild(element.GetImpl().element);
}

HierarchicalFile::HierarchicalFile() : m_impl(std::make_unique<Impl>())
{
}

HierarchicalFile::~HierarchicalFile() = default;

std::shared_ptr<HierarchicalFile> HierarchicalFile::CreateFromFile(const QString& path)
{
    QByteArray bytes;
    if (!ReadBytes(path, bytes))
        return nullptr;
    auto file = std::make_shared<HierarchicalFile>();
    const Refusal refusal = ParseFile(bytes, file->m_impl->document);
    if (IsRefused(refusal))
    {
        LogRefusal(path, refusal);
        return nullptr;
    }
    return file;
}

std::shared_ptr<HierarchicalFile> HierarchicalFile::CreateFromFileSkippingDamagedRecords(
    const QString& path, std::vector<SkippedRecord>* skipped, bool* textLeftOut, ReadingWork* work)
{
    if (skipped != nullptr)
        skipped->clear();
    if (textLeftOut != nullptr)
        *textLeftOut = false;
    ReadingWork uncounted;
    ReadingWork& done = work != nullptr ? *work : uncounted;
    done = ReadingWork();
    QByteArray bytes;
    if (!ReadBytes(path, bytes))
        return nullptr;
    // Reads bytes into the file's document, counted.
    const auto parse = [&](const QByteArray& text, QDomDocument& document) {
        ++done.documents;
        done.bytes += text.size();
        return ParseFile(text, document);
    };
    try
    {
        auto file = std::make_shared<HierarchicalFile>();
        const Refusal refusal = parse(bytes, file->m_impl->document);
        if (!IsRefused(refusal))
            return file;
        LogRefusal(path, refusal);

        RecordOutline outline;
        if (refusal.outOfMemory || !outline.Read(bytes))
            return nullptr;
        std::vector<bool> damaged(outline.Records().size(), false);
        std::vector<SkippedRecord> lost;
        switch (JudgeRecords(bytes, outline, damaged, lost, done))
        {
        case Judgement::Done:
            break;
        case Judgement::DamageOutsideRecords:
            logError(QStringLiteral("Unable to read %1 without its damaged records - the damage lies outside them")
                         .arg(path));
            return nullptr;
        case Judgement::TooManyDamaged:
            logError(QStringLiteral("Unable to read %1 without its damaged records - more than %2 of them")
                         .arg(path)
                         .arg(kMaxDamagedRecords));
            return nullptr;
        case Judgement::TooMuchReading:
            logError(QStringLiteral("Unable to read %1 without its damaged records - judging them would read more "
                                    "than %2 bytes")
                         .arg(path)
                         .arg(kMaxReadingPerFileByte * bytes.size() + kReadingAlwaysAllowed));
            return nullptr;
        }
        const std::vector<RecordOutline::Text>& text = outline.TextBetweenRecords();
        if ((lost.empty() && text.empty())
            || IsRefused(parse(WithoutDamage(bytes, outline, damaged), file->m_impl->document)))
            return nullptr;
        if (!text.empty())
            LogTextLeftOut(path, bytes, text);
        if (skipped != nullptr)
            *skipped = std::move(lost);
        if (textLeftOut != nullptr)
            *textLeftOut = !text.empty();
        return file;
    }
    catch (const std::bad_alloc&)
    {
        LogRefusal(path, Refusal{QString(), 0, 0, true});
        return nullptr;
    }
}

std::shared_ptr<HierarchicalFile> HierarchicalFile::CreateFromString(const QString& text)
{
    auto file = std::make_shared<HierarchicalFile>();
    Refusal refusal = CheckAttributeCount(text.toUtf8());
    if (refusal.message.isEmpty())
        refusal = Parse(text, file->m_impl->document);
    if (!refusal.message.isEmpty())
    {
        logError(QStringLiteral("Unable to parse XML - %1 - line %2, col %3")
                     .arg(refusal.message)
                     .arg(refusal.line)
                     .arg(refusal.column));
        return nullptr;
    }
    return file;
}

bool HierarchicalFile::Store(const QString& path) const
{
    QByteArray bytes;
    try
    {
        bytes = m_impl->document.toByteArray(Indentation);
    }
    catch (const std::bad_alloc&)
    {
        // Qt's strings end at 2 GB: a venue that large as text cannot be written.
        logError(QStringLiteral("Error writing to %1 - out of memory").arg(path));
        return false;
    }
    QString reason;
    switch (SafeFileWriter::Write(path, bytes, &reason))
    {
    case SafeFileWriter::Outcome::Written:
        return true;
    case SafeFileWriter::Outcome::NotOpened:
        logError(QStringLiteral("Unable to open %1 for writing - %2").arg(path, reason));
        return false;
    case SafeFileWriter::Outcome::NotWritten:
        break;
    }
    logError(QStringLiteral("Error writing to %1 - %2").arg(path, reason));
    return false;
}

QString HierarchicalFile::ToString() const
{
    return m_impl->document.toString(Indentation);
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFile::GetTopLevelElement() const
{
    return std::make_shared<HierarchicalFileElement>(m_impl->document.documentElement());
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFile::CreateChildElement(const QString& name)
{
    QDomElement element;
    {
        StrictDomNames strict;
        element = m_impl->document.createElement(name);
    }
    if (element.isNull())
        return nullptr;
    HierarchicalFileElement wrapper(element);
    m_impl->SetTopLevelElement(wrapper);
    return std::make_shared<HierarchicalFileElement>(element);
}

} // namespace orvale
