#pragma once

// Test fixture base: points the application data folder at a fresh temporary home:
// Qt's test mode plus a temporary HOME, so no test touches a real settings file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvale::test {

class SettingsTestFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QStandardPaths::setTestModeEnabled(true);
        m_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        ASSERT_TRUE(m_folder.startsWith(m_home.path())) << m_folder.toStdString();
    }

    void TearDown() override { qputenv("HOME", m_previousHome); }

    QString folder() const { return m_folder; }
    QString settingsPath() const { return m_folder + "/Settings.xml"; }

    void writeSettings(const QByteArray& content) const
    {
        QDir().mkpath(m_folder);
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QByteArray readFile(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    QString m_folder;
};

} // namespace orvale::test
