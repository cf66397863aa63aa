/*
 * The constructor blocks on one mutex while holding neither, then only tries the other; after a
 * failure it lets go, yields and starts from the other side, until both are held.
 */
#include "acoustics/core/ScopedLockPair.h"

#include <stdexcept>
#include <thread>

namespace orvale::acoustics {

ScopedLockPair::ScopedLockPair(std::recursive_timed_mutex& a, std::recursive_timed_mutex& b) : m_a(a), m_b(b)
{
    if (&a == &b)
        throw std::invalid_argument("ScopedLockPair cctor");
    for (;;) {
        m_a.lock();
        if (m_b.try_lock())
            return;
        m_a.unlock();
        std::this_thread::yield();
        m_b.lock();
        if (m_a.try_lock())
            return;
        m_b.unlock();
        std::this_thread::yield();
    }
}

ScopedLockPair::~ScopedLockPair()
{
    m_b.unlock();
    m_a.unlock();
}

} // namespace orvale::acoustics
