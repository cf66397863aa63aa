/*
 * Converts log levels to and from their texts. Names is indexed by the numeric level, so the index
 * of a match is the level itself, and both lookups fall back on Off instead of failing.
 */
#include "src/data/Logging/LogLevel.h"

#include <cctype>
#include <string>

namespace orvale {

const char* const LogLevel::Names[LogLevel::NumLevels] = {"off", "debug", "info", "warning", "error"};

LogLevel::LogLevelType LogLevel::get(const char* name)
{
    if (name == nullptr)
        return Off;
    std::string lower(name);
    // tolower accepts only unsigned char values and EOF, so a negative char must be converted
    // first.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < NumLevels; ++i)
    {
        if (lower == Names[i])
            return static_cast<LogLevelType>(i);
    }
    return Off;
}

const char* LogLevel::get(LogLevelType level)
{
    const int value = static_cast<int>(level);
    if (value < 0 || value >= NumLevels)
        return Names[Off];
    return Names[value];
}

char LogLevel::letter(LogLevelType level)
{
    switch (level)
    {
    case Debug: return 'D';
    case Info: return 'I';
    case Warning: return 'W';
    case Error: return 'E';
    default: return '?';
    }
}

} // namespace orvale
