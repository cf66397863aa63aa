/*
 * Takes log lines from many threads and delivers them in queue order on one writer thread. log()
 * tests the atomic threshold without locking, appends a record under m_sync and wakes the writer.
 * The writer holds the same lock while it serves the sinks, so configuration changes take effect
 * between two lines. A listener therefore must not call back into a Logger method that locks.
 */
#include "src/data/Logging/Logger.h"

#include <chrono>
#include <ctime>
#include <iostream>

namespace orvale {

Logger* Logger::instance()
{
    static Logger logger;
    return &logger;
}

Logger::Logger()
{
    // Started in the constructor body, when all members are initialised, because the writer uses
    // them at once.
    m_writer = std::thread(&Logger::writerThread, this);
}

Logger::~Logger()
{
    // m_running changes under the lock; otherwise the writer could miss the wake-up between its
    // test and its wait. Joining before closeFile() lets the remaining queue still reach the file.
    m_sync.lock();
    m_running = false;
    m_sync.unlock();
    m_sync.notify();
    if (m_writer.joinable())
        m_writer.join();
    m_sync.lock();
    closeFile();
    m_sync.unlock();
}

void Logger::setReportToStdOut(bool report)
{
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    m_reportToStdOut = report;
}

bool Logger::isReportingToStdOut() const
{
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    return m_reportToStdOut;
}

void Logger::closeFile()
{
    if (m_stream.is_open())
        m_stream.close();
    m_stream.clear();
    m_logFolder.clear();
    m_logFile.clear();
}

void Logger::openLogFile(const char* folder)
{
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    closeFile();
    if (folder == nullptr)
        return;

    std::string path(folder);
    if (path.empty())
        path = "./";
    else if (path.back() != '/' && path.back() != '\\')
        path += '/';
    m_logFolder = path;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    const size_t len = std::strftime(stamp, sizeof(stamp), "%Y_%m_%d_%H_%M_%S", &local);
    path += "HalvardApp_";
    path.append(stamp, len);
    path += ".log";

    m_stream.open(path, std::ios::out | std::ios::trunc);
    if (m_stream.is_open())
    {
        m_logFile = path;
        // Runs under the lock, so the early lines precede anything the writer adds later.
        if (!m_fileOpenedOnce)
        {
            for (const std::string& line : m_earlyLines)
                m_stream << line << '\n';
            m_stream.flush();
            m_stream.clear();
            m_earlyLines.clear();
            m_fileOpenedOnce = true;
        }
    }
    else
    {
        // closeFile() has already emptied m_logFile. The early lines stay for the next attempt.
        m_stream.clear();
        m_logFolder.clear();
    }
}

std::string Logger::logFilePath() const
{
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    return m_logFolder;
}

std::string Logger::logFile() const
{
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    return m_logFile;
}

void Logger::setLogLevel(LogLevel::LogLevelType level)
{
    m_level.store(static_cast<int>(level));
}

LogLevel::LogLevelType Logger::logLevel() const
{
    return static_cast<LogLevel::LogLevelType>(m_level.load());
}

bool Logger::log(LogLevel::LogLevelType level, const char* text)
{
    // Read once, so both tests use the same threshold. With Warning (3), Info (2) is refused and
    // Error (4) is queued.
    const int threshold = m_level.load();
    if (threshold == LogLevel::Off || static_cast<int>(level) < threshold || text == nullptr)
        return false;
    {
        std::lock_guard<LoggerSynchronizer> guard(m_sync);
        m_queue.push_back(std::make_unique<LogRecord>(level, text));
        ++m_queuedCount;
    }
    m_sync.notify();
    return true;
}

void Logger::setEventListener(ILogEventListener* listener)
{
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    m_listener = listener;
}

void Logger::removeEventListener(ILogEventListener* listener)
{
    // The writer calls the listener under this lock, so no callback to it is still running once
    // this returns.
    std::lock_guard<LoggerSynchronizer> guard(m_sync);
    if (m_listener == listener)
        m_listener = nullptr;
}

bool Logger::flush(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_sync.mutex());
    // Later lines are not waited for: with 7 queued and 5 delivered, the wait ends at 7 even if an
    // eighth arrives.
    const std::uint64_t target = m_queuedCount;
    return m_delivered.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                [&] { return m_deliveredCount >= target; });
}

void Logger::writerThread()
{
    m_sync.lock();
    for (;;)
    {
        // The loop repeats the test because a condition variable can wake without a notification.
        while (m_queue.empty() && m_running)
            m_sync.wait(0);
        if (m_queue.empty())
            break; // stop requested and nothing left to deliver

        LogRecord& record = *m_queue.front();
        const std::string& line = record.toString();
        if (m_reportToStdOut)
        {
            std::cout << line << '\n';
            std::cout.flush();
            // Resets the error state, so one failed write does not silence later lines.
            std::cout.clear();
        }
        if (m_stream.is_open())
        {
            m_stream << line << '\n';
            m_stream.flush();
            m_stream.clear();
        }
        else if (!m_fileOpenedOnce)
        {
            // At 1000 stored lines the oldest makes room for the new one.
            if (m_earlyLines.size() == kEarlyLines)
                m_earlyLines.pop_front();
            m_earlyLines.push_back(line);
        }
        if (m_listener != nullptr)
        {
            try
            {
                m_listener->onLogEvent(line.c_str());
            }
            catch (...)
            {
                // A failing listener must neither stop the writer nor the other sinks.
            }
        }
        // Destroys the record that line refers to, so it must follow the last sink.
        m_queue.pop_front();
        ++m_deliveredCount;
        m_delivered.notify_all();

        // Let producers and configuration calls in between two lines.
        m_sync.unlock();
        m_sync.lock();
    }
    m_sync.unlock();
}

} // namespace orvale
