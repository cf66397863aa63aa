#pragma once

#include <cstdint>

namespace orvale::bench {

/// Counts the heap allocations (operator new of every form) made by the calling
/// thread; the benchmark replaces the global allocation functions to do so.
std::uint64_t allocationsOnThisThread();

} // namespace orvale::bench
