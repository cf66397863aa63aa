/*
 * Takes jobs into a queue that a dispatcher thread empties into a thread pool, where they run.
 * Submitting wraps the callable, queues it, starts the thread if needed and wakes it; while
 * stopped, jobs are just parked in the queue. Removal requests travel the same way and are handed
 * over behind the queued jobs. Waiting therefore has two stages: first until the queue has let go
 * of the job, then in the pool.
 */
#include "acoustics/engine/EngineThread.h"

#include <deque>
#include <mutex>
#include <vector>

#include <juce_core/juce_core.h>

#include "acoustics/core/SteadyClock.h"
#include "acoustics/engine/JobWrapper.h"
#include "acoustics/engine/ThreadPool.h"

namespace orvale::acoustics {

namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;
using Queue = std::deque<std::unique_ptr<JobWrapper>>;

} // namespace

// The dispatcher thread together with the state it shares with the callers. The thread starts with
// the first job accepted while not stopped, or with start, not on construction.
class EngineThread::Impl : public juce::Thread
{
public:
    // A removal request on its way to the pool.
    struct jobRemoval
    {
        std::uint64_t id;
        int timeOutMs;
        bool interrupt;
    };

    Impl() : juce::Thread("engineThread"), pool(std::make_unique<ThreadPool>(-1)) {}

    ~Impl() override
    {
        // Jobs parked by a stop can never run: discard them instead of waiting forever.
        if (stopped.load())
            discardQueue();
        // Comes before the thread is told to exit: handOver, which runs on that thread, is what
        // moves queued jobs to the pool.
        waitForAll(-1);

        if (isEngineThread())
        {
            // A thread cannot stop itself: its loop ends when this returns to it.
            loopExit.store(true);
        }
        else
        {
            signalThreadShouldExit();
            // Also wakes the thread from its unlimited wait, and gives it up to 5 seconds to end.
            stopThread(5000);
        }

        {
            Lock lock(mutex);
            removals.clear();
        }
        discardQueue();
        // Goes after the thread has been stopped, because handOver uses the pool.
        pool.reset();
    }

    void run() override
    {
        threadId.store(juce::Thread::getCurrentThreadId());
        if (pool == nullptr)
            return;
        // Releases a submitter waiting in enqueue. The event is manual-reset, so it stays
        // signalled and later waits return at once.
        started.signal();
        if (threadShouldExit())
            return;

        while (!loopExit.load())
        {
            // A notify that comes before this wait is kept by the thread's event, so a job queued
            // just after a hand-over still wakes the loop.
            wait(-1);
            if (!stopped.load())
                handOver();
            if (threadShouldExit())
                return;
        }
    }

    void handOver()
    {
        // Held over the whole hand-over, so a waiter that no longer finds its job in the queue can
        // count on the pool having received it.
        Lock lock(mutex);
        for (auto& wrapper : queue)
            pool->addJob(std::move(wrapper));
        queue.clear();

        for (const auto& removal : removals)
        {
            ThreadPool* target = pool.get();
            // Runs as a pool job, so that a removal that takes up its time-out holds up neither
            // this thread nor the lock.
            pool->addJob([target, removal] {
                target->removeJob(removal.id, removal.interrupt, removal.timeOutMs);
            });
        }
        removals.clear();
    }

    std::uint64_t submit(std::function<void()> job, std::function<void()> completion)
    {
        if (pool == nullptr)
            return 0;
        auto wrapper = pool->makeWrapper();
        // Without a wrapper nothing is queued, and the caller gets 0 in place of a job id.
        if (wrapper == nullptr)
            return 0;
        wrapper->assignJob(std::move(job));
        return enqueue(std::move(wrapper), std::move(completion));
    }

    std::uint64_t submitCancelable(std::function<void(std::atomic<bool>&)> job,
                                   std::function<void()> completion)
    {
        if (pool == nullptr)
            return 0;
        auto wrapper = pool->makeWrapper();
        if (wrapper == nullptr)
            return 0;
        // The job keeps a reference to this flag. The wrapper itself stays at its address, since
        // queue and pool pass on just the unique_ptr.
        auto& exitFlag = wrapper->getExitFlag();
        wrapper->assignJob([job = std::move(job), &exitFlag] { job(exitFlag); });
        return enqueue(std::move(wrapper), std::move(completion));
    }

    std::uint64_t enqueue(std::unique_ptr<JobWrapper> wrapper, std::function<void()> completion)
    {
        if (completion)
            wrapper->assignCompletion(std::move(completion));
        // Read before the move: afterwards the pointer is empty, and the job may have run as soon
        // as the lock is released.
        const auto id = wrapper->getId();
        {
            Lock lock(mutex);
            queue.push_back(std::move(wrapper));
        }
        // While stopped, the job stays in the queue until start clears the flag and wakes the
        // thread.
        if (!stopped.load())
        {
            if (!isThreadRunning())
            {
                startThread();
                // Returns once run has stored its thread id and signalled.
                started.wait(-1);
            }
            notify();
        }
        return id;
    }

    void start()
    {
        if (!isThreadRunning())
            startThread();
        // The exchange gives the old value, so the thread is woken just when the engine really was
        // stopped and jobs may be parked.
        if (stopped.exchange(false))
            notify();
    }

    void removeJob(std::uint64_t id, int timeOutMs, bool interrupt)
    {
        Queue dropped;
        {
            Lock lock(mutex);
            for (auto it = queue.begin(); it != queue.end();)
            {
                if ((*it)->getId() == id)
                {
                    dropped.push_back(std::move(*it));
                    it = queue.erase(it);
                }
                else
                    ++it;
            }
            // Recorded whether or not the job was found above, since it may already be in the
            // pool; the next hand-over passes the request on.
            removals.push_back({id, timeOutMs, interrupt});
        }
        // The dropped jobs and whatever their callables hold go outside the lock.
    }

    bool isQueued(std::uint64_t id) const
    {
        Lock lock(mutex);
        for (const auto& wrapper : queue)
            if (wrapper->getId() == id)
                return true;
        return false;
    }

    bool queueEmpty() const
    {
        Lock lock(mutex);
        return queue.empty();
    }

    /// Polls every 2 ms while the condition holds; false when the time-out ran out first.
    template <typename Condition>
    bool pollWhile(Condition condition, int timeOutMs) const
    {
        const auto start = steadyMilliseconds();
        while (condition())
        {
            // A negative time-out sets no limit. The condition is tested first, so a time-out of 0
            // still succeeds when there is nothing to wait for.
            if (timeOutMs >= 0 && steadyMilliseconds() - start > static_cast<std::uint64_t>(timeOutMs))
                return false;
            juce::Thread::sleep(2);
        }
        return true;
    }

    void waitForJobToFinish(std::uint64_t id, int timeOutMs) const
    {
        if (pool == nullptr)
            return;
        // The pool is asked after the job has left the queue. Each stage has the full time-out, so
        // 100 ms can become about 200 ms in all.
        if (pollWhile([this, id] { return isQueued(id); }, timeOutMs))
            pool->waitForJobToFinish(id, timeOutMs);
    }

    void waitForAll(int timeOutMs) const
    {
        if (pool == nullptr)
            return;
        // The queue comes first, because an idle pool says nothing about jobs not yet handed over.
        if (pollWhile([this] { return !queueEmpty(); }, timeOutMs))
            pool->waitForAll(timeOutMs);
    }

    void discardQueue()
    {
        Queue dropped; // destroyed after the lock is released
        Lock lock(mutex);
        dropped.swap(queue);
    }

    bool isEngineThread() const
    {
        // Null until run has begun, when no caller can be the engine thread.
        const auto id = threadId.load();
        return id != nullptr && id == juce::Thread::getCurrentThreadId();
    }

    std::atomic<bool> stopped{false};
    std::atomic<bool> loopExit{false};
    std::unique_ptr<ThreadPool> pool;
    std::atomic<juce::Thread::ThreadID> threadId{nullptr};
    juce::WaitableEvent started{true};
    // Guards queue and removals.
    mutable std::recursive_timed_mutex mutex;
    Queue queue;
    std::vector<jobRemoval> removals;
};

EngineThread::EngineThread() : impl(std::make_unique<Impl>()) {}

EngineThread::~EngineThread() = default;

void EngineThread::start()
{
    impl->start();
}

void EngineThread::stop()
{
    // Affects just the hand-over: jobs already in the pool carry on.
    impl->stopped.store(true);
}

std::uint64_t EngineThread::addJob(std::function<void()> job, std::function<void()> completion)
{
    return impl->submit(std::move(job), std::move(completion));
}

std::uint64_t EngineThread::addCancelableJob(std::function<void(std::atomic<bool>&)> job,
                                             std::function<void()> completion)
{
    return impl->submitCancelable(std::move(job), std::move(completion));
}

void EngineThread::removeJob(std::uint64_t id, int timeOutMs, bool interrupt)
{
    impl->removeJob(id, timeOutMs, interrupt);
}

bool EngineThread::isJobRunning(std::uint64_t id) const
{
    // A job still in the queue counts as not running.
    return impl->pool != nullptr && impl->pool->isJobRunning(id);
}

void EngineThread::waitForJobToFinish(std::uint64_t id, int timeOutMs) const
{
    impl->waitForJobToFinish(id, timeOutMs);
}

void EngineThread::waitForAll(int timeOutMs) const
{
    impl->waitForAll(timeOutMs);
}

void EngineThread::removeAllJobsNow(int timeOutMs)
{
    // Emptied before the pool, so that the queued jobs cannot refill it afterwards.
    impl->discardQueue();
    if (impl->pool != nullptr)
        impl->pool->removeAllJobsNow(timeOutMs);
}

void EngineThread::cancelAllJobs()
{
    // Queued jobs are dropped outright; those already handed over are left to the pool to cancel.
    impl->discardQueue();
    if (impl->pool != nullptr)
        impl->pool->cancelAllJobs();
}

bool EngineThread::anyJobsRunning() const
{
    // Asks the pool alone, so false does not mean that the queue is empty.
    return impl->pool != nullptr && impl->pool->anyJobsRunning();
}

int EngineThread::getNumThreads() const
{
    return impl->pool != nullptr ? impl->pool->getNumThreads() : 0;
}

} // namespace orvale::acoustics
