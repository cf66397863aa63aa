#include "src/data/File/HierarchicalFile.h"

#include "src/data/File/HierarchicalFileImpl.h"
#include "src/data/File/SafeFileWriter.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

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
};

Refusal TooDeep(const QXmlStreamReader& reader)
{
    return {QStringLiteral("elements nested deeper than %1 levels").arg(HierarchicalFile::kMaxDepth),
            reader.lineNumber(), reader.columnNumber()};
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the markup starting at `open` (a '<') ends, just past its last character;
// null when it does not end, or when it is a declaration such as a document type
// (which only the full reader may judge).
const char* MarkupEnd(const char* open, const char* end)
{
    const auto startsWith = [&](const char* text, std::size_t length) {
        return static_cast<std::size_t>(end - open) >= length && std::memcmp(open, text, length) == 0;
    };
    const auto after = [&](std::size_t skip, const char* close, std::size_t length) -> const char* {
        const char* found = std::search(open + skip, end, close, close + length);
        return found == end ? nullptr : found + length;
    };
    if (startsWith("<!--", 4))
        return after(4, "-->", 3);
    if (startsWith("<![CDATA[", 9))
        return after(9, "]]>", 3);
    if (startsWith("<?", 2))
        return after(2, "?>", 2);
    if (startsWith("<!", 2))
        return nullptr;
    // A tag: it ends at the first '>' outside a quoted attribute value.
    for (const char* p = open + 1; p < end;)
    {
        const char* const close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
        if (!close)
            return nullptr;
        const char* const quote = std::find_if(p, close, [](char c) { return c == '"' || c == '\''; });
        if (quote == close)
            return close + 1;
        const char* const closingQuote =
            static_cast<const char*>(std::memchr(quote + 1, *quote, static_cast<std::size_t>(end - quote - 1)));
        if (!closingQuote)
            return nullptr;
        p = closingQuote + 1;
    }
    return nullptr;
}

// Whether the bytes are all blanks. Indentation is mostly spaces: whole words of
// them are passed at once.
bool AllBlank(const char* p, const char* end)
{
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    while (p < end)
    {
        if (end - p >= 8)
        {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            if (word == kSpaces)
            {
                p += 8;
                continue;
            }
        }
        if (!IsBlank(*p++))
            return false;
    }
    return true;
}

// The bytes without the runs of blanks (space, tab, line ends) that stand alone
// between two pieces of markup, such as the indentation before each element of a
// file this class wrote. The builder drops such runs anyway, but the tokenizer
// spends most of a deeply nested file's time on them: in a venue 50 levels deep
// they are four fifths of the file. Null when the bytes are not plainly UTF-8 (a
// byte-order mark of another form, a zero byte at the start or a declaration, which
// may name another encoding), hold a document type declaration, or end inside
// markup: those are read as they are.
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
        if (!afterMarkup || !AllBlank(p, open))
            out.append(p, static_cast<int>(open - p));
        const char* close = MarkupEnd(open, end);
        if (!close)
            return {};
        out.append(open, static_cast<int>(close - open));
        p = close;
        afterMarkup = true;
    }
    return out;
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
    auto file = std::make_shared<HierarchicalFile>();
    QFile device(path);
    // Read as bytes: the XML reader makes line ends uniform itself, and the text
    // mode would read a large file in small pieces.
    if (!device.open(QIODevice::ReadOnly))
    {
        logError(QStringLiteral("Unable to open %1 for reading").arg(path));
        return nullptr;
    }
    Refusal refusal;
    try
    {
        const QByteArray bytes = device.readAll();
        // The text without its indentation builds the same document faster; a text
        // refused is read again as it is, for the message and position in the file.
        const QByteArray compact = WithoutIndentation(bytes);
        if (!compact.isNull())
            refusal = Parse(compact, file->m_impl->document);
        if (compact.isNull() || !refusal.message.isEmpty())
            refusal = Parse(bytes, file->m_impl->document);
    }
    catch (const std::bad_alloc&)
    {
        file->m_impl->document.clear();
        logError(QStringLiteral("Unable to parse %1 - out of memory").arg(path));
        return nullptr;
    }
    if (!refusal.message.isEmpty())
    {
        logError(QStringLiteral("Unable to parse %1 - %2 - line %3, col %4")
                     .arg(path, refusal.message)
                     .arg(refusal.line)
                     .arg(refusal.column));
        return nullptr;
    }
    return file;
}

std::shared_ptr<HierarchicalFile> HierarchicalFile::CreateFromString(const QString& text)
{
    auto file = std::make_shared<HierarchicalFile>();
    const Refusal refusal = Parse(text, file->m_impl->document);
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
