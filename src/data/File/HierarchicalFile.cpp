#include "src/data/File/HierarchicalFile.h"

#include "src/data/File/HierarchicalFileImpl.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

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
            return {QStringLiteral("elements nested deeper than %1 levels").arg(HierarchicalFile::kMaxDepth),
                    reader.lineNumber(), reader.columnNumber()};
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError())
        return {reader.errorString(), reader.lineNumber(), reader.columnNumber()};
    return {};
}

// Reads the text into the document once its structure has passed the check above.
// Qt's DOM builder over a stream reader keeps its own stack of open elements and so
// does not recurse per level, but its time grows much faster than the depth: a text
// nested tens of thousands of levels deep must never reach it.
template <typename Input>
Refusal Parse(const Input& input, QDomDocument& document)
{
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    {
        logError(QStringLiteral("Unable to open %1 for writing").arg(path));
        return false;
    }
    QByteArray bytes;
    try
    {
        bytes = m_impl->document.toByteArray(Indentation);
    }
    catch (const std::bad_alloc&)
    {
        // Qt's strings end at 2 GB: a venue that large as text cannot be written.
        file.cancelWriting();
        logError(QStringLiteral("Error writing to %1 - out of memory").arg(path));
        return false;
    }
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        logError(QStringLiteral("Error writing to %1").arg(path));
        return false;
    }
    if (!file.commit())
    {
        logError(QStringLiteral("Error writing to %1").arg(path));
        return false;
    }
    return true;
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
