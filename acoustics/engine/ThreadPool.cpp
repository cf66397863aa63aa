/*
 * Runs jobs on a JUCE pool and lets callers address them by numeric id instead of by pointer.
 * Adding a job files its wrapper in a map and queues the wrapped JUCE job; calls that take an id
 * look it up again under the mutex that guards the map. Waiting by id takes the job's end event
 * under that mutex but blocks after releasing it, since a finishing job needs the mutex to erase
 * its entry.
 */
#include "acoustics/engine/ThreadPool.h"

#include "acoustics/engine/ThreadPoolListener.h"

namespace orvale::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
}

ThreadPool::ThreadPool(int numThreads)
    : pool(std::make_unique<juce::ThreadPool>(
          numThreadsFor(numThreads, juce::SystemStats::getNumPhysicalCpus(),
                        juce::SystemStats::getNumCpus()),
          0))
{
}

ThreadPool::~ThreadPool()
{
    // The pool's jobs erase their map entries under the mutex as they are deleted, so the
    // JUCE pool has to go while the map and the mutex still exist.
    pool->removeAllJobs(true, -1);
    pool.reset();
}

// A request of -1 derives the count from the CPU: 8 physical and 16 logical cores give 8, while 8
// and 8 give 7, leaving one core free. Results below 2, such as a request of 0, become 1.
int ThreadPool::numThreadsFor(int requested, int physicalCpus, int logicalCpus)
{
    int n = requested;
    if (n == -1)
    {
        n = physicalCpus;
        if (physicalCpus >= logicalCpus)
            --n;
    }
    return n < 2 ? 1 : n;
}

std::unique_ptr<JobWrapper> ThreadPool::makeWrapper()
{
    auto wrapper = std::make_unique<JobWrapper>();
    wrapper->assignJobListener(std::make_unique<ThreadPoolListener>(*this));
    return wrapper;
}

std::uint64_t ThreadPool::addJob(std::function<void()> job)
{
    auto wrapper = makeWrapper();
    wrapper->assignJob([job = std::move(job)] { job(); });
    // Set before queueing, because a worker may start the job at once.
    wrapper->getJobListener()->setQueuedJob(wrapper->getId());
    return addJob(std::move(wrapper));
}

std::uint64_t ThreadPool::addCancelableJob(std::function<void(std::atomic<bool>&)> job)
{
    auto wrapper = makeWrapper();
    auto& exitFlag = wrapper->getExitFlag();
    // The flag is captured by reference, so it has to outlive the call.
    wrapper->assignJob([job = std::move(job), &exitFlag] { job(exitFlag); });
    wrapper->getJobListener()->setQueuedJob(wrapper->getId());
    return addJob(std::move(wrapper));
}

std::uint64_t ThreadPool::addJob(std::unique_ptr<JobWrapper> wrapper)
{
    if (wrapper == nullptr)
        return 0;
    const auto id = wrapper->getId();
    // Held across storing and queueing, so a job that ends immediately cannot erase its entry
    // before it exists.
    Lock lock(mutex);
    auto* job = wrapper->handOver(*this);
    jobs[id] = std::move(wrapper);
    pool->addJob(job, true);
    return id;
}

// The caller must hold the mutex.
juce::ThreadPoolJob* ThreadPool::findJob(std::uint64_t id) const
{
    if (id == 0)
        return nullptr;
    auto it = jobs.find(id);
    if (it == jobs.end())
        return nullptr;
    // A mapped pool job is still alive: its destruction erases the entry under the mutex.
    auto* job = it->second->getCastableJob();
    return pool->contains(job) ? job : nullptr;
}

// True means the job is gone. With a timeout of 0 a running job yields false, even though
// interrupt has already asked it to exit.
bool ThreadPool::removeJob(std::uint64_t id, bool interrupt, int timeOutMs)
{
    std::shared_ptr<juce::WaitableEvent> ended;
    {
        Lock lock(mutex);
        auto* job = findJob(id);
        if (job == nullptr)
            return false;
        ended = jobs[id]->getEndEvent();
        // Not waiting here: the running job needs the mutex to finish.
        if (pool->removeJob(job, interrupt, 0))
        {
            jobs.erase(id);
            return true;
        }
    }
    if (timeOutMs == 0 || !ended->wait(timeOutMs))
        return false;
    cleanupJob(id);
    return true;
}

void ThreadPool::cleanupJob(std::uint64_t id)
{
    Lock lock(mutex);
    jobs.erase(id);
}

// True when the job left the pool at once; a running one is only asked to exit and gives false.
bool ThreadPool::cancelJob(std::uint64_t id)
{
    Lock lock(mutex);
    auto* job = findJob(id);
    return job != nullptr && pool->removeJob(job, true, 0);
}

int ThreadPool::getNumJobs() const
{
    Lock lock(mutex);
    return pool->getNumJobs();
}

int ThreadPool::getNumThreads() const
{
    Lock lock(mutex);
    return pool->getNumThreads();
}

bool ThreadPool::contains(std::uint64_t id) const
{
    Lock lock(mutex);
    return findJob(id) != nullptr;
}

bool ThreadPool::isJobRunning(std::uint64_t id) const
{
    Lock lock(mutex);
    auto* job = findJob(id);
    return job != nullptr && pool->isJobRunning(job);
}

// Queued jobs that have not started count too.
bool ThreadPool::anyJobsRunning() const
{
    Lock lock(mutex);
    return pool->getNumJobs() > 0;
}

// False means a timeout or an id no longer in the pool, so a job that finished earlier also gives
// false.
bool ThreadPool::waitForJobToFinish(std::uint64_t id, int timeOutMs) const
{
    std::shared_ptr<juce::WaitableEvent> ended;
    {
        Lock lock(mutex);
        if (findJob(id) == nullptr)
            return false;
        ended = jobs.at(id)->getEndEvent();
    }
    return ended->wait(timeOutMs);
}

// The timeout bounds each single wait, not the call, which returns once the pool is empty. With
// 100 ms and one job lasting 250 ms, two waits time out, the third succeeds and the result is
// false. A pool job must not call this, as it would wait for itself.
bool ThreadPool::waitForAll(int timeOutMs) const
{
    // JUCE only compares the job pointers it is given here, so a job that ends (and is
    // deleted) between taking it and waiting for it is harmless.
    bool result = true;
    int count = 0;
    {
        Lock lock(mutex);
        count = pool->getNumJobs();
    }
    // Indices shift as finished jobs leave the list, so this pass can skip some; the loop below
    // catches them.
    for (int i = 0; i < count; ++i)
    {
        juce::ThreadPoolJob* job = nullptr;
        {
            Lock lock(mutex);
            job = pool->getJob(i);
        }
        if (job != nullptr && !pool->waitForJobToFinish(job, timeOutMs))
            result = false;
    }
    for (;;)
    {
        juce::ThreadPoolJob* job = nullptr;
        {
            Lock lock(mutex);
            count = pool->getNumJobs();
            job = pool->getJob(0);
        }
        if (count == 0)
            break;
        if (job != nullptr && !pool->waitForJobToFinish(job, timeOutMs))
            result = false;
    }
    return result;
}

// Takes no lock, because running jobs need the mutex to finish.
bool ThreadPool::removeAllJobsNow(int timeOutMs)
{
    return pool->removeAllJobs(true, timeOutMs, nullptr);
}

bool ThreadPool::cancelAllJobs()
{
    return pool->removeAllJobs(true, 0, nullptr);
}

void ThreadPool::moveJobToFront(std::uint64_t id)
{
    Lock lock(mutex);
    if (auto* job = findJob(id))
        pool->moveJobToFront(job);
}

bool ThreadPool::setThreadPriorities(int)
{
    Lock lock(mutex);
    return false;
}

} // namespace orvale::acoustics
