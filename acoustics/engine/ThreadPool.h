#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <juce_core/juce_core.h>

#include "acoustics/engine/JobWrapper.h"

namespace orvale::acoustics {

/// The engine's pool of worker threads: JUCE's thread pool plus a map from job id to
/// job wrapper, so that jobs are named by ids that are never reused.
///
/// Lock order: this pool's mutex, then JUCE's pool lock. The mutex is never held while
/// waiting for a job, since a finishing job takes it to erase its map entry.
class ThreadPool
{
public:
    /// numThreads -1 sizes the pool from the processor counts (numThreadsFor).
    explicit ThreadPool(int numThreads);
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// The pool size for a requested number of threads: -1 means one worker per physical
    /// core, one fewer when the physical cores are at least as many as the logical
    /// processors (no simultaneous multithreading); anything below 2 becomes 1.
    static int numThreadsFor(int requested, int physicalCpus, int logicalCpus);

    /// A new wrapper whose listener is a ThreadPoolListener bound to this pool.
    std::unique_ptr<JobWrapper> makeWrapper();

    /// Submits a callable as a job (marked queued); returns its id.
    std::uint64_t addJob(std::function<void()> job);
    /// Takes over a prepared wrapper: enters it in the job map, then hands its pool job to
    /// JUCE. Returns its id, 0 for no wrapper.
    std::uint64_t addJob(std::unique_ptr<JobWrapper> wrapper);
    /// As addJob, the callable receiving the job's exit flag.
    std::uint64_t addCancelableJob(std::function<void(std::atomic<bool>&)> job);

    /// Removes a job that has not started, or tells a running one to exit (when interrupt
    /// is set) and waits up to timeOutMs (-1: no limit) for it to end. True when the job
    /// is gone; false for an unknown job or a time-out.
    bool removeJob(std::uint64_t id, bool interrupt, int timeOutMs);
    /// Erases the job's map entry.
    void cleanupJob(std::uint64_t id);
    /// removeJob with interrupt and no waiting.
    bool cancelJob(std::uint64_t id);

    int getNumJobs() const;
    int getNumThreads() const;
    bool contains(std::uint64_t id) const;
    bool isJobRunning(std::uint64_t id) const;
    /// Whether the pool holds any job, waiting or running.
    bool anyJobsRunning() const;

    /// Waits up to timeOutMs (-1: no limit) for the job to end; false for id 0, an
    /// unknown job or a time-out.
    bool waitForJobToFinish(std::uint64_t id, int timeOutMs) const;
    /// Returns only when the pool holds no job; the time-out limits each single wait, and
    /// the result is false when one of them timed out.
    bool waitForAll(int timeOutMs) const;

    /// Removes the jobs that have not started and tells the running ones to exit, then
    /// waits up to timeOutMs (-1: no limit) for them to end.
    bool removeAllJobsNow(int timeOutMs);
    /// removeAllJobsNow without waiting.
    bool cancelAllJobs();

    void moveJobToFront(std::uint64_t id);
    /// JUCE 7 has no way to change the priority of a running pool: does nothing and
    /// reports false.
    bool setThreadPriorities(int priority);

private:
    /// The pool job of a mapped id that JUCE still holds, or null; call under the lock.
    juce::ThreadPoolJob* findJob(std::uint64_t id) const;

    std::map<std::uint64_t, std::unique_ptr<JobWrapper>> jobs;
    std::unique_ptr<juce::ThreadPool> pool;
    mutable std::recursive_timed_mutex mutex;
};

} // namespace orvale::acoustics
