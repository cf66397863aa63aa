/*
 * Checks the two-way lookup between level names and level values, and the text of a single log
 * line. The record tests pass a fixed time built by localTime, so whole lines can be compared in
 * any time zone. Where a record takes its own time, only the end of the line is compared.
 */
#include "src/data/Logging/LogLevel.h"
#include "src/data/Logging/LogRecord.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace orvale;

TEST(LogLevelTest, NameLookupIsCaseInsensitiveAndExact)
{
    struct Case { const char* text; LogLevel::LogLevelType expected; };
    // The whole name must match: "warn" and "errors" give Off. Off is also the answer to unknown,
    // empty and null text, so a caller cannot tell those from a real "off".
    const Case cases[] = {
        {"off", LogLevel::Off},       {"debug", LogLevel::Debug}, {"Info", LogLevel::Info},
        {"WARNING", LogLevel::Warning}, {"error", LogLevel::Error}, {"warn", LogLevel::Off},
        {"errors", LogLevel::Off},     {"", LogLevel::Off},        {nullptr, LogLevel::Off},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLevel::get(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(LogLevelTest, ValueLookupGivesNameAndOffOutsideRange)
{
    EXPECT_STREQ(LogLevel::get(LogLevel::Off), "off");
    EXPECT_STREQ(LogLevel::get(LogLevel::Debug), "debug");
    EXPECT_STREQ(LogLevel::get(LogLevel::Info), "info");
    EXPECT_STREQ(LogLevel::get(LogLevel::Warning), "warning");
    EXPECT_STREQ(LogLevel::get(LogLevel::Error), "error");
    EXPECT_STREQ(LogLevel::get(static_cast<LogLevel::LogLevelType>(7)), "off");
    EXPECT_STREQ(LogLevel::get(static_cast<LogLevel::LogLevelType>(-1)), "off");
}

namespace {
LogRecord::Clock::time_point localTime(int year, int month, int day, int hour, int minute, int second, int millis)
{
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether summer time applies; a fixed 0 could shift summer dates by an
    // hour. It yields whole seconds, so the milliseconds are added afterwards.
    tm.tm_isdst = -1;
    return LogRecord::Clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}
} // namespace

TEST(LogRecordTest, LineIsLocalTimeMillisLetterAndText)
{
    LogRecord warning(LogLevel::Warning, "disk almost full", localTime(2026, 12, 15, 0, 27, 3, 45));
    EXPECT_EQ(warning.toString(), "12/15/2026 00:27:03.045 (W): disk almost full");

    // Afternoon, four-digit year, single-digit month and day padded.
    LogRecord info(LogLevel::Info, "", localTime(2031, 3, 7, 17, 5, 59, 999));
    EXPECT_EQ(info.toString(), "03/07/2031 17:05:59.999 (I): ");
}

TEST(LogRecordTest, LetterPerLevelAndQuestionMarkOutsideRange)
{
    const auto when = localTime(2026, 1, 2, 3, 4, 5, 6);
    struct Case { int level; const char* expected; };
    // 0 (Off) and 5 lie just outside the levels that have a letter.
    const Case cases[] = {{1, " (D): "}, {2, " (I): "}, {3, " (W): "}, {4, " (E): "}, {0, " (?): "}, {5, " (?): "}};
    for (const Case& c : cases)
    {
        LogRecord record(static_cast<LogLevel::LogLevelType>(c.level), "x", when);
        EXPECT_EQ(record.toString(), std::string("01/02/2026 03:04:05.006") + c.expected + "x") << c.level;
    }
}

TEST(LogRecordTest, NullTextBecomesEmptyAndLineIsBuiltOnce)
{
    LogRecord record(LogLevel::Error, nullptr);
    EXPECT_EQ(record.text(), "");
    const std::string& first = record.toString();
    EXPECT_EQ(&first, &record.toString());
    EXPECT_EQ(first.substr(first.size() - 6), " (E): ");
}
