/*
 * Holds the logging values in one private struct, read and written through inline accessors that
 * serve both as slots and as Qt property functions. The struct's initialisers give the level,
 * window flag and file count, while the constructor fills in the folder. As no signal reports a
 * change, code that keeps a copy of a value must read it again to see a new one.
 */
#pragma once

#include "src/data/Logging/LogLevel.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// Lets the enum travel in a QVariant, as property access by name does; the macro has to stand
// outside the namespace.
Q_DECLARE_METATYPE(orvale::LogLevel::LogLevelType)

namespace orvale {

// Logging part of the application settings: folder, files to keep, level and the
// log-window flag. Changed only by editing "Settings.xml"; the setters store
// without checks and emit nothing.
class LoggingSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(orvale::LogLevel::LogLevelType loggingLevel READ getLoggingLevel WRITE setLoggingLevel)
    Q_PROPERTY(bool loggingWindowEnabled READ getLoggingWindowEnabled WRITE setLoggingWindowEnabled)
    Q_PROPERTY(int logFilesToKeep READ getLogFilesToKeep WRITE setLogFilesToKeep)
    Q_PROPERTY(QString logFilePath READ getLogFilePath WRITE setLogFilePath)

public:
    explicit LoggingSettings(QObject* parent = nullptr);

public slots:
    LogLevel::LogLevelType getLoggingLevel() const { return m_values.level; }
    void setLoggingLevel(LogLevel::LogLevelType level) { m_values.level = level; }

    bool getLoggingWindowEnabled() const { return m_values.windowEnabled; }
    void setLoggingWindowEnabled(bool enabled) { m_values.windowEnabled = enabled; }

    int getLogFilesToKeep() const { return m_values.filesToKeep; }
    void setLogFilesToKeep(int count) { m_values.filesToKeep = count; }

    QString getLogFilePath() const { return m_values.folder; }
    void setLogFilePath(const QString& folder) { m_values.folder = folder; }

private:
    struct Values
    {
        LogLevel::LogLevelType level = LogLevel::Error;
        bool windowEnabled = false;
        int filesToKeep = 10;
        QString folder;
    };
    Values m_values;
};

} // namespace orvale
