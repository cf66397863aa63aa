/*
 * Tracks a job's state in one atomic and calls a hook when a setter changes it. JUCE's exit signal
 * arrives through the inner listener, which records it and raises the job's exit flag. The setters
 * check no order, so a later step overwrites an earlier one.
 */
#include "acoustics/engine/JobListener.h"

namespace orvale::acoustics {

class JobListener::Impl : public juce::Thread::Listener
{
public:
    // JUCE calls this, under its pool lock, on the thread that cancels the job.
    void exitSignalSent() override
    {
        state.store(ExitSignalled);
        // Null until assignExitRef; the signal is then kept in the state alone.
        if (auto* flag = exitRef.load())
            flag->store(true);
    }

    std::atomic<int> state{New};
    std::atomic<std::atomic<bool>*> exitRef{nullptr};
};

JobListener::JobListener() : impl(std::make_unique<Impl>()) {}

JobListener::~JobListener() = default;

void JobListener::onJobCancelled(std::uint64_t) {}
void JobListener::onJobQueued(std::uint64_t) {}
void JobListener::onJobStarted(std::uint64_t) {}
void JobListener::onJobFinished(std::uint64_t) {}

void JobListener::setQueuedJob(std::uint64_t id)
{
    // The exchange is one step, so of two threads setting Queued at once only one calls the hook.
    if (impl->state.exchange(Queued) != Queued)
        onJobQueued(id);
}

void JobListener::setStartedJob(std::uint64_t id)
{
    // This can replace ExitSignalled (3) with Started (2); the raised flag then still tells of the
    // signal.
    if (impl->state.exchange(Started) != Started)
        onJobStarted(id);
}

void JobListener::setFinishedJob(std::uint64_t id)
{
    if (impl->state.exchange(Finished) != Finished)
        onJobFinished(id);
}

void JobListener::setCancelledJob(std::uint64_t id)
{
    if (impl->state.exchange(Cancelled) != Cancelled)
        onJobCancelled(id);
}

int JobListener::getState() const
{
    return impl->state.load();
}

void JobListener::assignExitRef(std::atomic<bool>& exitFlag)
{
    impl->exitRef.store(&exitFlag);
}

juce::Thread::Listener* JobListener::getCastableListener()
{
    return impl.get();
}

} // namespace orvale::acoustics
