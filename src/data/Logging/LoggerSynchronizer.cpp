#include "src/data/Logging/LoggerSynchronizer.h"

#include <chrono>

namespace orvale {

void LoggerSynchronizer::lock()
{
    m_mutex.lock();
}

void LoggerSynchronizer::unlock()
{
    m_mutex.unlock();
}

void LoggerSynchronizer::notify()
{
    m_condition.notify_one();
}

void LoggerSynchronizer::wait(int ms)
{
    // The caller holds the mutex; adopt it for the wait and hand it back afterwards.
    std::unique_lock<std::mutex> held(m_mutex, std::adopt_lock);
    if (ms < 1)
        m_condition.wait(held);
    else
        m_condition.wait_for(held, std::chrono::milliseconds(ms));
    held.release();
}

} // namespace orvale
