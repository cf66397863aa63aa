/*
 * Runs one job on a pool worker: the body, then its completion, with the listener told of each
 * step. The wrapper builds the pool job and fills in its callables and listener, then handOver
 * passes ownership to the pool. Destroying the pool job, run or not, signals the end event that
 * both sides share.
 */
#include "acoustics/engine/JobWrapper.h"

#include "acoustics/core/SteadyClock.h"
#include "acoustics/engine/ThreadPool.h"

namespace orvale::acoustics {

namespace {

std::uint64_t nextJobId()
{
    // Starts at 1 because EngineThread::addJob returns 0 for failure.
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1);
}

} // namespace

class JobWrapper::Impl : public juce::ThreadPoolJob
{
public:
    Impl(std::uint64_t jobId, std::shared_ptr<juce::WaitableEvent> end)
        : juce::ThreadPoolJob("jobWrapper"), id(jobId), endEvent(std::move(end))
    {
    }

    ~Impl() override
    {
        // The listener is deregistered while it still exists; the member is destroyed after this
        // body.
        if (listener != nullptr)
            removeListener(listener->getCastableListener());
        if (owner != nullptr)
            owner->cleanupJob(id);
        // Signalled after the map clean-up, so a woken waiter finds that done. The callables and
        // their captures are destroyed only afterwards.
        endEvent->signal();
    }

    JobStatus runJob() override
    {
        // No exception may leave a worker: a job whose body or completion throws is
        // treated as failed, i.e. it ends without (the rest of) its completion.
        try
        {
            runSteps();
        }
        catch (...)
        {
            try
            {
                // A throwing cancel hook leaves the state Cancelled, which must not turn into
                // Finished. If the finish hook threw, the state is already Finished and the setter
                // does not call it again.
                if (listener != nullptr && listener->getState() != JobListener::Cancelled)
                    listener->setFinishedJob(id);
            }
            catch (...)
            {
                // The job's map entry goes with the pool job in any case.
            }
        }
        return jobHasFinished;
    }

    void runSteps()
    {
        if (listener != nullptr)
            listener->setStartedJob(id);

        // A job told to exit between being picked by a worker and starting is not run.
        if (!exitFlag.load())
            job();

        // Both are checked: setStartedJob may have overwritten the signalled state, and
        // exitSignalSent stores the state shortly before the flag. A signal arriving after this
        // test no longer stops the completion.
        const bool exitSignalled = exitFlag.load()
            || (listener != nullptr && listener->getState() == JobListener::ExitSignalled);
        if (exitSignalled)
        {
            if (listener != nullptr)
                listener->setCancelledJob(id);
            return;
        }

        if (completion)
            completion();
        if (listener != nullptr)
            listener->setFinishedJob(id);
    }

    const std::uint64_t id;
    std::shared_ptr<juce::WaitableEvent> endEvent;
    std::function<void()> job;
    std::function<void()> completion;
    std::atomic<bool> exitFlag{false};
    std::unique_ptr<JobListener> listener;
    ThreadPool* owner = nullptr;
};

// The pool job comes last because it needs the id and the event; members are initialised in
// declaration order. The event is manual-reset, so it stays signalled for late waiters.
JobWrapper::JobWrapper()
    : id(nextJobId()),
      creationTime(steadyMilliseconds()),
      endEvent(std::make_shared<juce::WaitableEvent>(true)),
      job(new Impl(id, endEvent))
{
}

JobWrapper::~JobWrapper()
{
    // After the hand-over the pool deletes the job; deleting it here too would free it twice.
    if (ownsJob)
        delete job;
}

std::uint64_t JobWrapper::getId() const
{
    return id;
}

std::uint64_t JobWrapper::getCreationTime() const
{
    return creationTime;
}

std::atomic<bool>& JobWrapper::getExitFlag()
{
    return job->exitFlag;
}

juce::ThreadPoolJob* JobWrapper::getCastableJob()
{
    return job;
}

void JobWrapper::assignJob(std::function<void()> callable)
{
    job->job = std::move(callable);
}

void JobWrapper::assignCompletion(std::function<void()> completion)
{
    job->completion = std::move(completion);
}

void JobWrapper::assignJobListener(std::unique_ptr<JobListener> listener)
{
    // The pool job holds a plain pointer into the old listener, so it must go before that listener
    // is destroyed below.
    if (job->listener != nullptr)
        job->removeListener(job->listener->getCastableListener());
    job->listener = std::move(listener);
    if (job->listener != nullptr)
    {
        // The flag is assigned before registering, so the first exit signal already finds it.
        job->listener->assignExitRef(job->exitFlag);
        job->addListener(job->listener->getCastableListener());
    }
}

JobListener* JobWrapper::getJobListener()
{
    return job->listener.get();
}

std::shared_ptr<juce::WaitableEvent> JobWrapper::getEndEvent() const
{
    return endEvent;
}

juce::ThreadPoolJob* JobWrapper::handOver(ThreadPool& pool)
{
    // The owner must be set before the job can be destroyed, or its map entry would remain.
    job->owner = &pool;
    ownsJob = false;
    return job;
}

} // namespace orvale::acoustics
