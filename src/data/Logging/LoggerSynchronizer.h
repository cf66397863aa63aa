#pragma once

#include <condition_variable>
#include <mutex>

namespace orvale {

// A mutex bundled with a condition variable. wait() must be called with the
// mutex held (through lock()); it releases it while waiting and holds it again
// on return.
class LoggerSynchronizer
{
public:
    void lock();
    void unlock();
    // Wakes one waiter.
    void notify();
    // ms < 1: wait until notified; otherwise until notified or ms milliseconds passed.
    void wait(int ms);

    std::mutex& mutex() { return m_mutex; }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
};

} // namespace orvale
