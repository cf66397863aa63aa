#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvale::acoustics {

/// The engine's job thread ("engineThread"): jobs submitted here wait in its queue until
/// the thread, when it runs and is not stopped, hands them to its pool in submission
/// order. Removals recorded here reach the pool at the thread's next wake-up and run on
/// a worker, so that their time-out blocks only that worker.
///
/// Every operation may be called from any thread, pool workers included.
class EngineThread
{
public:
    class Impl;

    /// Creates the pool (sized from the processor counts); the thread is not started.
    EngineThread();
    /// Waits for every job (jobs parked while stopped are discarded), then ends the
    /// thread and the pool.
    ~EngineThread();

    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    /// Starts the thread when it is not running and releases a stop.
    void start();
    /// Parks the hand-over: jobs queued from now on stay in the queue until start().
    void stop();

    /// Queues a job and its completion (may be empty); returns the job id, 0 when no
    /// wrapper could be made.
    std::uint64_t addJob(std::function<void()> job, std::function<void()> completion);
    /// As addJob, the callable receiving the job's exit flag.
    std::uint64_t addCancelableJob(std::function<void(std::atomic<bool>&)> job,
                                   std::function<void()> completion);

    /// Drops queued jobs of that id and records a removal for the pool.
    void removeJob(std::uint64_t id, int timeOutMs, bool interrupt);

    bool isJobRunning(std::uint64_t id) const;
    /// Waits while the job is queued here (polling every 2 ms, within the time-out), then
    /// waits for it in the pool with the full time-out.
    void waitForJobToFinish(std::uint64_t id, int timeOutMs) const;
    /// As waitForJobToFinish, for the whole queue and then the whole pool.
    void waitForAll(int timeOutMs) const;

    /// Empties the queue, then removes every pool job and waits up to timeOutMs for the
    /// running ones to end.
    void removeAllJobsNow(int timeOutMs);
    /// Empties the queue, then removes every pool job without waiting.
    void cancelAllJobs();

    bool anyJobsRunning() const;
    int getNumThreads() const;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace orvale::acoustics
