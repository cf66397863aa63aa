/*
 * Turns texts, exceptions and source places into single UTF-8 lines for the Logger back end, and
 * hands written lines back as a Qt signal. The back end is reached through Logger::instance() each
 * time, so this object holds no logging state of its own. Lines come back through onLogEvent only
 * after setEventListener has registered it.
 */
#include "src/data/Logging/DuskwingLogger.h"

#include "src/data/Logging/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace orvale {

DuskwingLogger* DuskwingLogger::instance()
{
    static DuskwingLogger logger;
    return &logger;
}

DuskwingLogger::DuskwingLogger()
{
    // Create the back end first so that it outlives this object at exit; the
    // destructor below can then unregister safely.
    Logger::instance();
}

DuskwingLogger::~DuskwingLogger()
{
    // The writer thread must not call into a destroyed listener.
    Logger::instance()->removeEventListener(this);
}

bool DuskwingLogger::log(LogLevel::LogLevelType level, const char* text)
{
    return Logger::instance()->log(level, text);
}

bool DuskwingLogger::log(LogLevel::LogLevelType level, const QString& text)
{
    // The named array keeps the bytes alive until the back end's log call returns; constData only
    // points into it.
    const QByteArray utf8 = text.toUtf8();
    return Logger::instance()->log(level, utf8.constData());
}

bool DuskwingLogger::logFileInfo(LogLevel::LogLevelType level, const char* message, const char* file,
                                 const char* function, int line)
{
    // A null argument becomes empty text, since building or extending a std::string from null is
    // undefined.
    std::string text(message != nullptr ? message : "");
    text += " occurred @ '";
    text += file != nullptr ? file : "";
    text += "::";
    text += function != nullptr ? function : "";
    text += "() Line ";
    text += std::to_string(line);
    text += "'";
    return Logger::instance()->log(level, text.c_str());
}

bool DuskwingLogger::logStdEx(const std::exception& e, const char* file, const char* function, int line)
{
    std::string message("Exception ");
    const char* what = e.what();
    message += what != nullptr ? what : "";
    return logFileInfo(LogLevel::Error, message.c_str(), file, function, line);
}

bool DuskwingLogger::logUnkEx(const char* file, const char* function, int line)
{
    return logFileInfo(LogLevel::Error, "Unknown exception", file, function, line);
}

bool DuskwingLogger::configure(const DuskwingLoggerConfig& config)
{
    Logger* logger = Logger::instance();
    bool result = false;

    if (config.logFolder.isEmpty())
    {
        // Success is judged by the path left afterwards: it must be empty here, and non-empty when
        // a folder was given.
        logger->openLogFile(nullptr);
        result = logger->logFilePath().empty();
    }
    else if (QDir(config.logFolder).exists())
    {
        // Stays true when no pruning is asked for, so the log file is still opened.
        bool pruned = true;
        if (config.filesToKeep > 0)
        {
            const QDir folder(config.logFolder);
            const QFileInfoList files = folder.entryInfoList(QStringList() << QStringLiteral("HalvardApp_*.log"),
                                                             QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                                             QDir::Time);
            // Newest first: keep filesToKeep - 1 of them, so that this run's file makes filesToKeep.
            for (int i = files.size() - 1; i >= config.filesToKeep - 1; --i)
            {
                // Goes from the oldest up: with five files and filesToKeep 3, indexes 4, 3 and 2
                // are removed and two remain beside the new file. With filesToKeep 1 every match
                // goes.
                if (!QFile::remove(files.at(i).absoluteFilePath()))
                {
                    // Files removed before the failure stay removed, and openLogFile is not
                    // called.
                    pruned = false;
                    break;
                }
            }
        }
        if (pruned)
        {
            const QByteArray folder = config.logFolder.toUtf8();
            logger->openLogFile(folder.constData());
            result = !logger->logFilePath().empty();
        }
    }

    if (result)
    {
        logger->setLogLevel(config.logLevel);
        logger->setReportToStdOut(config.reportToStdOut);
    }
    return result;
}

void DuskwingLogger::setEventListener()
{
    Logger::instance()->setEventListener(this);
}

void DuskwingLogger::onLogEvent(const char* line)
{
    // fromUtf8 copies the line, so a queued slot can use it after this call returns. A directly
    // connected slot runs here, on the writer thread under the logger's lock, and must not log.
    emit logEventRx(QString::fromUtf8(line != nullptr ? line : ""));
}

} // namespace orvale
