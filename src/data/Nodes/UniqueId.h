#pragma once

#include <atomic>
#include <cstdint>

namespace orvale {

// Process-wide source of 64-bit ids shared by nodes, view entities, views and field
// chunks, so that one id names one object across the whole program. The first id
// handed out is 0; ids are never reused during a run and never stored in files.
class UniqueId
{
public:
    // The next id; safe to call from any thread.
    static std::uint64_t Generate();

private:
    static std::atomic<std::uint64_t> s_next;
};

} // namespace orvale
