#pragma once

#include "src/data/Logging/ILogEventListener.h"
#include "src/data/Logging/LogLevel.h"
#include "src/data/Logging/LogRecord.h"
#include "src/data/Logging/LoggerSynchronizer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace orvale {

// Back end of the logging facade: queues lines from any thread and hands them,
// on a writer thread of its own, to standard output, the log file of this run and
// one listener. One instance per process, created on first use.
class Logger
{
public:
    static Logger* instance();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void setReportToStdOut(bool report);
    bool isReportingToStdOut() const;

    // Closes any open file and opens "HalvardApp_<local time>.log" in the folder
    // ("./" when empty). A null folder only closes the current file. The first file
    // opened in the process begins with the lines delivered before it existed (the
    // last kEarlyLines of them), so that what start-up logged before the log was
    // set up is not lost.
    void openLogFile(const char* folder);
    // Folder of the open file with its trailing separator; empty while no file is open.
    std::string logFilePath() const;
    // Full path of the open file.
    std::string logFile() const;

    void setLogLevel(LogLevel::LogLevelType level);
    LogLevel::LogLevelType logLevel() const;

    // Queues a line; false when the threshold or the level refuses it or the text is null.
    bool log(LogLevel::LogLevelType level, const char* text);

    // Replaces the one registered listener; null removes it.
    void setEventListener(ILogEventListener* listener);
    // Removes the listener only when it is the registered one.
    void removeEventListener(ILogEventListener* listener);

    // Waits until every line queued before the call has been delivered to the sinks,
    // at most timeoutMs milliseconds; true when they all were.
    bool flush(int timeoutMs);

private:
    Logger();
    ~Logger();

    void writerThread();
    void closeFile(); // lock held

    static constexpr std::size_t kEarlyLines = 1000;

    mutable LoggerSynchronizer m_sync;
    bool m_reportToStdOut = false;
    std::string m_logFolder;
    std::string m_logFile;
    std::ofstream m_stream;
    std::atomic<int> m_level{LogLevel::Error};
    std::deque<std::unique_ptr<LogRecord>> m_queue;
    bool m_running = true;
    ILogEventListener* m_listener = nullptr;
    // Lines delivered while no log file had been opened yet; handed to the first one.
    std::deque<std::string> m_earlyLines;
    bool m_fileOpenedOnce = false;

    // Counters for flush(): lines queued and lines delivered so far.
    std::uint64_t m_queuedCount = 0;
    std::uint64_t m_deliveredCount = 0;
    std::condition_variable m_delivered;

    std::thread m_writer;
};

} // namespace orvale
