#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <juce_core/juce_core.h>

#include "acoustics/engine/JobListener.h"

namespace orvale::acoustics {

class ThreadPool;

/// The handle of one job: its pool job, its id and its creation time.
///
/// The id comes from a process-wide counter (never 0, never reused), so an old id can
/// never reach a later job. The wrapper owns its pool job until a ThreadPool takes it
/// over; from then on the pool owns the job and deletes it once it has run or has been
/// removed, and the wrapper only keeps the id and the job's end event. Accessors that
/// reach into the pool job (exit flag, listener, assignments) are meant for the time
/// before the hand-over.
class JobWrapper
{
public:
    /// The pool job ("jobWrapper") that runs the job callable and its completion.
    class Impl;

    JobWrapper();
    ~JobWrapper();

    JobWrapper(const JobWrapper&) = delete;
    JobWrapper& operator=(const JobWrapper&) = delete;

    std::uint64_t getId() const;
    /// Steady clock, milliseconds.
    std::uint64_t getCreationTime() const;

    std::atomic<bool>& getExitFlag();
    juce::ThreadPoolJob* getCastableJob();

    void assignJob(std::function<void()> job);
    void assignCompletion(std::function<void()> completion);
    /// Replaces (and destroys) the listener; the new one is given the exit flag and
    /// registered with the pool job.
    void assignJobListener(std::unique_ptr<JobListener> listener);
    JobListener* getJobListener();

    /// Signalled when the pool job is destroyed: after it has run, or when it was removed
    /// or dropped without running.
    std::shared_ptr<juce::WaitableEvent> getEndEvent() const;

private:
    friend class ThreadPool;

    /// Hands the pool job to its pool: from now on the pool owns it, and its destruction
    /// erases the job's entry in the pool's job map.
    juce::ThreadPoolJob* handOver(ThreadPool& pool);

    const std::uint64_t id;
    const std::uint64_t creationTime;
    std::shared_ptr<juce::WaitableEvent> endEvent;
    Impl* job;
    bool ownsJob = true;
};

} // namespace orvale::acoustics
