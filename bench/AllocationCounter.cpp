/*
 * Replaces the program's operator new and delete so that a benchmark can read how many allocations
 * its own thread has made. Each replaced operator new raises the thread's counter and then asks
 * the C library for memory. The counter is never reset, so a caller measures a stretch of code by
 * subtracting a reading taken before it from one taken after.
 */
#include "bench/AllocationCounter.h"

#include <cstdlib>
#include <new>

// Global allocation functions of the benchmark program: plain malloc/free, with a count
// of the allocations made by each thread.

namespace {

// One counter per thread needs no lock, and its constant initial value means that no code has to
// run before the first allocation.
thread_local std::uint64_t t_allocations = 0;

void* allocate(std::size_t size)
{
    // Counted before the request, so a failed one counts too. Size 0 becomes 1 because malloc(0)
    // may return null, which would look like a failure here.
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++t_allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment for aligned_alloc: 100 bytes at alignment
    // 64 give 163 / 64 * 64 = 128.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}

} // namespace

std::uint64_t orvale::bench::allocationsOnThisThread()
{
    return t_allocations;
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Calls malloc directly rather than allocate, whose bad_alloc would end the program inside a
    // noexcept function; failure returns null.
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }

// Every delete form can use free, since malloc and aligned_alloc memory are both released that
// way; size and alignment are not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
