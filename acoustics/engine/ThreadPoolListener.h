#pragma once

#include "acoustics/engine/JobListener.h"

namespace orvale::acoustics {

class ThreadPool;

/// The job listener that every pool wrapper starts with: when its job is cancelled or
/// finished it erases the job's entry from its pool's job map.
class ThreadPoolListener : public JobListener
{
public:
    explicit ThreadPoolListener(ThreadPool& pool);

    void onJobCancelled(std::uint64_t id) override;
    void onJobFinished(std::uint64_t id) override;

private:
    ThreadPool& pool;
};

} // namespace orvale::acoustics
