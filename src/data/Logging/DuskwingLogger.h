#pragma once

#include "src/data/Logging/ILogEventListener.h"
#include "src/data/Logging/LogLevel.h"

#include <QObject>
#include <QString>

#include <exception>

namespace orvale {

struct DuskwingLoggerConfig
{
    bool reportToStdOut = false;
    QString logFolder;           // empty: no log file
    int filesToKeep = 0;         // log files that may exist once this run's file is created; <= 0: no pruning
    LogLevel::LogLevelType logLevel = LogLevel::Error;
};

// The logging facade of the application. Lines go to the back end (Logger), which
// writes them on its own thread; the facade, when registered as the back end's
// listener, re-emits every written line as logEventRx.
class DuskwingLogger : public QObject, public ILogEventListener
{
    Q_OBJECT

public:
    static DuskwingLogger* instance();

    ~DuskwingLogger() override;

    bool log(LogLevel::LogLevelType level, const char* text);
    bool log(LogLevel::LogLevelType level, const QString& text);

    // Logs: message + " occurred @ '" + file + "::" + function + "() Line " + line + "'".
    bool logFileInfo(LogLevel::LogLevelType level, const char* message, const char* file, const char* function,
                     int line);
    // "Exception <what()>" at level error, with the place of the catch.
    bool logStdEx(const std::exception& e, const char* file, const char* function, int line);
    // "Unknown exception" at level error, with the place of the catch.
    bool logUnkEx(const char* file, const char* function, int line);

    // Prunes old log files, opens this run's log file and sets level and standard
    // output; false (level and flag unchanged) when the folder is missing, an old
    // file cannot be deleted or the new file cannot be opened.
    bool configure(const DuskwingLoggerConfig& config);

    // Registers this object as the back end's listener, so that logEventRx fires.
    void setEventListener();

    void onLogEvent(const char* line) override;

signals:
    void logEventRx(QString msg);

private:
    DuskwingLogger();
};

} // namespace orvale
