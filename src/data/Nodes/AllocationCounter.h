#pragma once

#include <atomic>
#include <cstdint>

namespace orvale {

// Counts the constructions and destructions of the objects of one class, from any
// thread. The derived class inherits it; it has no state of its own.
template <typename T>
class AllocationCounter
{
public:
    inline static std::atomic<std::uint64_t> alloc{0};
    inline static std::atomic<std::uint64_t> dealloc{0};

protected:
    AllocationCounter() { alloc.fetch_add(1); }
    AllocationCounter(const AllocationCounter&) { alloc.fetch_add(1); }
    AllocationCounter& operator=(const AllocationCounter&) = default;
    ~AllocationCounter() { dealloc.fetch_add(1); }
};

} // namespace orvale
