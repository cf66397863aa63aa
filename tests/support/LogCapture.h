#pragma once

// Collects the lines the logger writes, for tests that check what was logged.
// While alive it is the logger's one listener and the threshold is lowered to the
// given level; lines() first waits until every line queued so far was delivered.

#include "src/data/Logging/ILogEventListener.h"
#include "src/data/Logging/LogLevel.h"
#include "src/data/Logging/Logger.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace orvale::test {

class LogCapture : public ILogEventListener
{
public:
    explicit LogCapture(LogLevel::LogLevelType level = LogLevel::Debug)
        : m_previousLevel(Logger::instance()->logLevel())
    {
        Logger::instance()->flush(FlushTimeoutMs);
        Logger::instance()->setLogLevel(level);
        Logger::instance()->setEventListener(this);
    }

    ~LogCapture() override
    {
        Logger::instance()->flush(FlushTimeoutMs);
        Logger::instance()->removeEventListener(this);
        Logger::instance()->setLogLevel(m_previousLevel);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line delivered so far, after waiting for the queue to drain.
    std::vector<std::string> lines()
    {
        Logger::instance()->flush(FlushTimeoutMs);
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

    // True when a delivered line contains the fragment.
    bool contains(const std::string& fragment)
    {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }

    void clear()
    {
        Logger::instance()->flush(FlushTimeoutMs);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.clear();
    }

    void onLogEvent(const char* line) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.emplace_back(line);
    }

    static constexpr int FlushTimeoutMs = 10000;

private:
    LogLevel::LogLevelType m_previousLevel;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace orvale::test
