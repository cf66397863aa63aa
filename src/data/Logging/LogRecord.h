#pragma once

#include "src/data/Logging/LogLevel.h"

#include <chrono>
#include <string>

namespace orvale {

// One queued log line: level, text and the time it was created. The formatted
// line is built on first request and kept, so every sink receives the same text.
class LogRecord
{
public:
    using Clock = std::chrono::system_clock;

    // Reads the system clock. A null text becomes empty.
    LogRecord(LogLevel::LogLevelType level, const char* text);
    LogRecord(LogLevel::LogLevelType level, const char* text, Clock::time_point created);

    LogLevel::LogLevelType level() const { return m_level; }
    const std::string& text() const { return m_text; }
    Clock::time_point created() const { return m_created; }

    // "%m/%d/%Y %H:%M:%S" in local time, ".%03d" milliseconds, " (%c): " with the
    // level letter, then the text. No newline.
    const std::string& toString();

private:
    LogLevel::LogLevelType m_level;
    std::string m_text;
    Clock::time_point m_created;
    std::string m_line;
};

} // namespace orvale
