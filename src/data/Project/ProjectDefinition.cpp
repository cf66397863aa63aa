/*
 * Passes the document's calls on to the Impl it owns, which holds the settings, the venue, the
 * file name and the modified flag. The setters go through Impl so that a change is signalled,
 * while markDirty writes the flag directly. The recent-file list is read from Impl's store and
 * filtered here.
 */
#include "src/data/Project/ProjectDefinition.h"

#include "src/data/Project/ProjectDefinitionImpl.h"

#include <QFile>

namespace orvale {

// The static is built by the first call and lives until the program exits, so callers must not
// delete the pointer.
ProjectDefinition* ProjectDefinition::instance()
{
    static ProjectDefinition document;
    return &document;
}

ProjectDefinition::ProjectDefinition() : m_impl(std::make_unique<Impl>(*this))
{
}

// Defaulted here because unique_ptr needs the complete Impl to destroy it.
ProjectDefinition::~ProjectDefinition() = default;

ProjectSettings* ProjectDefinition::projectSettings() const
{
    return &m_impl->settings;
}

Venue* ProjectDefinition::venue() const
{
    return &m_impl->venue;
}

QString ProjectDefinition::fileName() const
{
    return m_impl->fileName;
}

void ProjectDefinition::setFileName(const QString& fileName)
{
    m_impl->setFileName(fileName);
}

bool ProjectDefinition::fileModified() const
{
    return m_impl->modified;
}

void ProjectDefinition::setFileModified(bool modified)
{
    m_impl->setModified(modified);
}

void ProjectDefinition::markDirty()
{
    m_impl->modified = true;
}

bool ProjectDefinition::Save(const QString& path) const
{
    return m_impl->Save(path);
}

bool ProjectDefinition::Save() const
{
    return m_impl->Save(m_impl->fileName);
}

bool ProjectDefinition::Load(const QString& path)
{
    return m_impl->Load(path);
}

QString ProjectDefinition::loadFailureReason() const
{
    return m_impl->loadFailureReason;
}

void ProjectDefinition::clear(bool markModified)
{
    m_impl->clear(markModified);
}

QStringList ProjectDefinition::recentFileList()
{
    // Missing files are left out of the result but stay in the stored list.
    QStringList existing;
    for (const QString& path : Impl::ReadRecentFiles())
    {
        if (QFile::exists(path))
            existing.append(path);
    }
    return existing;
}

bool ProjectDefinition::ExportEaseData(const QString& folder, const QString& name) const
{
    return m_impl->ExportEaseData(folder, name);
}

} // namespace orvale
