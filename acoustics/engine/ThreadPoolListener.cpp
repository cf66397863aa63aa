/*
 * Forwards both ways a job can end to the pool's cleanupJob, which erases the job's map entry by
 * id.
 */
#include "acoustics/engine/ThreadPoolListener.h"

#include "acoustics/engine/ThreadPool.h"

namespace orvale::acoustics {

ThreadPoolListener::ThreadPoolListener(ThreadPool& owner) : pool(owner) {}

void ThreadPoolListener::onJobCancelled(std::uint64_t id)
{
    pool.cleanupJob(id);
}

void ThreadPoolListener::onJobFinished(std::uint64_t id)
{
    pool.cleanupJob(id);
}

} // namespace orvale::acoustics
