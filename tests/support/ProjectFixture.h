#pragma once

// Test fixture of the project document: a temporary home for the application data
// and the platform settings store (so the recent-file list of the real user is never
// touched), and an empty, clean, untitled document with an empty undo stack before
// and after every test. Helpers edit saved project files the way damage would.

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "support/SettingsTestFolder.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace orvale::project_test {

// Removes every node under the venue root.
inline void EmptyVenue()
{
    const std::shared_ptr<Node> root = ProjectDefinition::instance()->venue()->root();
    while (!root->children().empty())
        root->RemoveChildAt(static_cast<int>(root->children().size()) - 1);
}

// The first top-level item of the type in the venue; null when there is none.
template <typename T>
std::shared_ptr<T> First()
{
    for (const auto& child : ProjectDefinition::instance()->venue()->root()->children())
        if (auto item = std::dynamic_pointer_cast<T>(child))
            return item;
    return nullptr;
}

inline void ResetDocument()
{
    ProjectDefinition* document = ProjectDefinition::instance();
    CommandProcessor::Instance()->GetUndoStack()->clear();
    EmptyVenue();
    document->clear(false);
}

class ProjectFixture : public test::SettingsTestFolder
{
protected:
    void SetUp() override
    {
        test::SettingsTestFolder::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QString store = folder() + "/store";
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store);
        ResetDocument();
    }

    void TearDown() override
    {
        ResetDocument();
        test::SettingsTestFolder::TearDown();
    }

    ProjectDefinition* document() const { return ProjectDefinition::instance(); }
    std::shared_ptr<Node> root() const { return document()->venue()->root(); }
    QString path(const QString& name) const { return folder() + "/" + name; }

    // The recent-file list as stored, existing files or not.
    static QStringList StoredRecentFiles()
    {
        return QSettings(QStringLiteral("Orvale Audio"), QStringLiteral("Halvard"))
            .value(QStringLiteral("RecentFileList"))
            .toStringList();
    }
};

inline QDomDocument ReadXml(const QString& path)
{
    QDomDocument xml;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        xml.setContent(&file);
    return xml;
}

inline bool WriteXml(const QString& path, const QDomDocument& xml)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(xml.toByteArray(4)) > 0;
}

// Sets the text of the settings element named key (the element is created when
// missing), or removes the element when remove is true.
inline bool EditSetting(const QString& path, const QString& key, const QString& text, bool remove = false)
{
    QDomDocument xml = ReadXml(path);
    QDomElement settings = xml.documentElement().firstChildElement(QStringLiteral("Settings"));
    if (settings.isNull())
        return false;
    QDomElement element = settings.firstChildElement(key);
    if (remove)
    {
        if (!element.isNull())
            settings.removeChild(element);
        return WriteXml(path, xml);
    }
    if (element.isNull())
        element = settings.appendChild(xml.createElement(key)).toElement();
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(xml.createTextNode(text));
    return WriteXml(path, xml);
}

} // namespace orvale::project_test
