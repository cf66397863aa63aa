/*
 * Turns a level, a text and a creation time into one formatted line. The constructors only store
 * the parts; the first toString() builds the line and later calls return it. This caching takes no
 * lock, so callers on several threads must serialise toString().
 */
#include "src/data/Logging/LogRecord.h"

#include <cstdio>
#include <ctime>

namespace orvale {

LogRecord::LogRecord(LogLevel::LogLevelType level, const char* text)
    : LogRecord(level, text, Clock::now())
{
}

LogRecord::LogRecord(LogLevel::LogLevelType level, const char* text, Clock::time_point created)
    : m_level(level), m_text(text != nullptr ? text : ""), m_created(created)
{
}

const std::string& LogRecord::toString()
{
    if (!m_line.empty())
        return m_line;

    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(m_created.time_since_epoch());
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    long long millis = (sinceEpoch - seconds).count();
    // Before the epoch the cast truncates toward zero: -1500 ms splits into -1 s and -500 ms,
    // corrected here to -2 s and 500 ms.
    if (millis < 0)
    {
        millis += 1000;
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&t, &local);

    char stamp[64];
    const size_t len = std::strftime(stamp, sizeof(stamp), "%m/%d/%Y %H:%M:%S", &local);
    char rest[32];
    std::snprintf(rest, sizeof(rest), ".%03d (%c): ", static_cast<int>(millis), LogLevel::letter(m_level));

    m_line.reserve(len + 24 + m_text.size());
    m_line.assign(stamp, len);
    m_line += rest;
    m_line += m_text;
    return m_line;
}

} // namespace orvale
