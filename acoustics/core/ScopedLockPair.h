#pragma once

#include <mutex>

namespace orvale::acoustics {

/// Locks two recursive timed mutexes together for its lifetime. Whoever holds one and
/// finds the other busy releases the first and tries the other way round, so two pair
/// locks over the same mutexes in opposite orders cannot deadlock.
class ScopedLockPair
{
public:
    /// Throws std::invalid_argument("ScopedLockPair cctor") when a and b are the same mutex.
    ScopedLockPair(std::recursive_timed_mutex& a, std::recursive_timed_mutex& b);
    ~ScopedLockPair();

    ScopedLockPair(const ScopedLockPair&) = delete;
    ScopedLockPair& operator=(const ScopedLockPair&) = delete;

private:
    std::recursive_timed_mutex& m_a;
    std::recursive_timed_mutex& m_b;
};

} // namespace orvale::acoustics
