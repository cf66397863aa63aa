#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <juce_core/juce_core.h>

namespace orvale::acoustics {

/// Follows one job through its life and tells subclasses of each step.
///
/// States: 0 new, 1 queued, 2 started, 3 exit signalled, 4 cancelled, 5 finished.
/// The hooks run on the thread that causes the step: onJobQueued on the submitting
/// thread, the others on the worker running the job. They are empty here.
class JobListener
{
public:
    enum State : int
    {
        New = 0,
        Queued = 1,
        Started = 2,
        ExitSignalled = 3,
        Cancelled = 4,
        Finished = 5
    };

    class Impl;

    JobListener();
    virtual ~JobListener();

    JobListener(const JobListener&) = delete;
    JobListener& operator=(const JobListener&) = delete;

    virtual void onJobCancelled(std::uint64_t id);
    virtual void onJobQueued(std::uint64_t id);
    virtual void onJobStarted(std::uint64_t id);
    virtual void onJobFinished(std::uint64_t id);

    /// Each setter changes the state and calls its hook, unless the state already had
    /// that value.
    void setQueuedJob(std::uint64_t id);
    void setStartedJob(std::uint64_t id);
    void setFinishedJob(std::uint64_t id);
    void setCancelledJob(std::uint64_t id);

    int getState() const;

    /// The flag raised together with the exit-signalled state.
    void assignExitRef(std::atomic<bool>& exitFlag);

    /// The part that JUCE calls when a running job is told to exit.
    juce::Thread::Listener* getCastableListener();

private:
    std::unique_ptr<Impl> impl;
};

} // namespace orvale::acoustics
