#pragma once

namespace orvale {

// Receives every line the logger writes, on the logger's writer thread, with the
// logger's lock held: an implementation must return promptly and must not log.
class ILogEventListener
{
public:
    virtual ~ILogEventListener() = default;
    // The formatted line, without newline.
    virtual void onLogEvent(const char* line) = 0;
};

} // namespace orvale
