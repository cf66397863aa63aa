#include "src/data/File/HierarchicalFile.h"

#include "src/data/File/HierarchicalFileImpl.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QFile>
#include <QSaveFile>

namespace orvale {

namespace {
constexpr int Indentation = 4;

void logError(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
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
    if (!device.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        logError(QStringLiteral("Unable to open %1 for reading").arg(path));
        return nullptr;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!file->m_impl->document.setContent(&device, &message, &line, &column))
    {
        logError(QStringLiteral("Unable to parse %1 - %2 - line %3, col %4").arg(path, message).arg(line).arg(column));
        return nullptr;
    }
    return file;
}

std::shared_ptr<HierarchicalFile> HierarchicalFile::CreateFromString(const QString& text)
{
    auto file = std::make_shared<HierarchicalFile>();
    QString message;
    int line = 0;
    int column = 0;
    if (!file->m_impl->document.setContent(text, &message, &line, &column))
    {
        logError(QStringLiteral("Unable to parse XML - %1 - line %2, col %3").arg(message).arg(line).arg(column));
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
    const QByteArray bytes = m_impl->document.toByteArray(Indentation);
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
