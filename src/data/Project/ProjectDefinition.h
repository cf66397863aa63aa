#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvale {

class ProjectSettings;
class Venue;

// The open project: the one process-wide document that owns the venue with its node
// tree and the project settings, knows the path of the project file and whether
// there are unsaved changes, saves and loads the project file, keeps the list of
// recently used project files and starts the EASE export. UI thread only.
//
// The modified flag follows the undo stack (its clean state is the saved state) and
// every settings change that emits ProjectSettings::settingsChanged.
class ProjectDefinition : public QObject
{
    Q_OBJECT

public:
    // The document, created on first use.
    static ProjectDefinition* instance();
    ~ProjectDefinition() override;

    ProjectDefinition(const ProjectDefinition&) = delete;
    ProjectDefinition& operator=(const ProjectDefinition&) = delete;

    ProjectSettings* projectSettings() const;
    Venue* venue() const;

    // The path of the project file; empty for a project never saved or loaded.
    QString fileName() const;
    void setFileName(const QString& fileName);

    bool fileModified() const;
    void setFileModified(bool modified);
    // Sets the modified flag without telling anyone.
    void markDirty();

    // Writes the project file to path. Only once the file is written completely
    // does the document take path as its file name, become clean and put path first
    // in the recent-file list; on failure (false) the document and any old file at
    // path are left as they were.
    bool Save(const QString& path) const;
    // Save to the current file name.
    bool Save() const;

    // Reads the project file at path into the document. On failure (false) the
    // project is left empty, clean and untitled, nothing of the file stays in the
    // venue or with the acoustic engine, and path leaves the recent-file list.
    bool Load(const QString& path);
    // Why the last Load failed, in a sentence for the user (the log holds the details);
    // empty after a successful Load.
    QString loadFailureReason() const;

    // Empties the file name and resets the settings; the project becomes clean, or
    // modified when markModified is true. The venue's nodes are not touched.
    void clear(bool markModified);

    // The recently used project files, newest first, that still exist.
    static QStringList recentFileList();

    // Writes the EASE configuration file of every beam-steering array directly under
    // the venue root into folder, each named name, "-", the array's name and ".xglc"
    // (see EaseExport::fileName; an empty name is "UntitledProject", arrays whose
    // names give one file name are told apart by " (2)", " (3)" ...). An existing file
    // of that name is replaced. False when there is no array, otherwise whether every
    // array's export succeeded (all are attempted; failures are logged).
    bool ExportEaseData(const QString& folder, const QString& name) const;

    class Impl;

signals:
    void fileNameChanged();
    void fileModifiedChanged();
    void recentFilesChanged();

private:
    ProjectDefinition();

    std::unique_ptr<Impl> m_impl;
};

} // namespace orvale
