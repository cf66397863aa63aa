#pragma once

namespace orvale {

// Severity of a log line. The threshold of the logger is one of these values too:
// 0 switches logging off, otherwise lines below the threshold are dropped.
class LogLevel
{
public:
    enum LogLevelType : int
    {
        Off = 0,
        Debug = 1,
        Info = 2,
        Warning = 3,
        Error = 4
    };

    // Value whose name equals the lower-cased text ("off", "debug", "info",
    // "warning", "error"); any other text, the empty text and null give Off.
    static LogLevelType get(const char* name);

    // Name text of a value; values outside 0..4 give "off".
    static const char* get(LogLevelType level);

    // Letter of a level in a formatted line: D, I, W or E, '?' outside 1..4.
    static char letter(LogLevelType level);

    static constexpr int NumLevels = 5;
    static const char* const Names[NumLevels];
};

} // namespace orvale
