#pragma once

#include <chrono>
#include <cstdint>

namespace orvale::acoustics {

/// Milliseconds on the steady clock: for time stamps and time-outs, never for dates.
inline std::uint64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace orvale::acoustics
