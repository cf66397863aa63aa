#pragma once

#include "acoustics/math/Vector3T.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"

#include <QObject>
#include <QString>

#include <memory>

namespace orvale {

class HierarchicalFileElement;

// The private part of the project document: its state, the project file's writers
// and readers, and the recent-file list.
class ProjectDefinition::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(ProjectDefinition& owner);
    ~Impl() override;

    void setFileName(const QString& fileName);
    void setModified(bool modified);
    // Marks the undo stack clean, then clears the modified flag.
    void markFileClean();

    bool Save(const QString& path);
    bool Load(const QString& path);
    void clear(bool markModified);
    bool ExportEaseData(const QString& folder, const QString& name) const;

    // Writing the project file.
    void StoreVenue(HierarchicalFileElement& project) const;
    void StoreNode(const std::shared_ptr<Node>& node, HierarchicalFileElement& parent) const;
    void StoreSettings(HierarchicalFileElement& project) const;
    // Adds <key>text</key> to the element; throws std::bad_alloc (logged) when the
    // element cannot be created.
    static void AddKeyValue(const QString& key, const QString& text, HierarchicalFileElement& element);
    static void AddKeyValue(const QString& key, const math::Vector3T<double>& vector,
                            HierarchicalFileElement& element);
    static QString BoolToString(bool value);
    // The shortest text that reads back as the same double, locale-neutral; a
    // non-finite value is written as fallback.
    static QString NumberToString(double value, double fallback);

    // Reading the project file.
    bool LoadSettings(const HierarchicalFileElement& project);
    bool LoadVenue(const HierarchicalFileElement& project);
    bool LoadNode(const std::shared_ptr<Node>& parent, const HierarchicalFileElement& element);
    // Removes every node below node, each subtree's top first, so that every node
    // leaves the engine as its own OnRemoving says.
    static void RemoveAllChildren(const std::shared_ptr<Node>& node);

    // Settings value readers: look up the first child element of settings named key;
    // false (logged) when it is missing or does not parse.
    static bool GetSettingsString(const HierarchicalFileElement& settings, const QString& key, QString& value);
    static bool GetSettingsBool(const HierarchicalFileElement& settings, const QString& key, bool& value);
    // Only finite numbers are accepted; value is left as it was on failure.
    static bool GetSettingsDouble(const HierarchicalFileElement& settings, const QString& key, double& value);
    // The same, also refusing (logged) a number the settings do not accept.
    static bool GetSettingsDouble(const HierarchicalFileElement& settings, const QString& key, double& value,
                                  bool (*accepts)(double));
    static bool GetSettingsInt(const HierarchicalFileElement& settings, const QString& key, int& value);
    static bool GetSettingsVector3D(const HierarchicalFileElement& settings, const QString& key,
                                    math::Vector3T<double>& value);

    // Recent-file list.
    static QStringList ReadRecentFiles();
    void updateMostRecentFile(const QString& path);
    void pruneFileFromRecentList(const QString& path);

    ProjectDefinition& q;
    ProjectSettings settings;
    Venue venue;
    QString fileName;
    bool modified = false;
    // Why the last Load failed, for the user; empty after a successful one.
    QString loadFailureReason;
    bool loading = false;
    bool clearing = false;

public slots:
    void onFileChanged();
    void onUndoCleanChanged(bool clean);
};

} // namespace orvale
