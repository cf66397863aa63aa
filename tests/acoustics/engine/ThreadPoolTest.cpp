/*
 * Exercises the thread pool through its public calls: sizing, the order of body, completion and
 * listener hooks, cancellation, removal, exceptions, ids, waiting and destruction. Tests that
 * check hooks build a wrapper and its log with makeRecorded, move the wrapper into addJob and go
 * on with the job's id and the log. Events and flags put a job into a known state before the test
 * acts on it. Jobs capture test locals by reference, so a job must have ended before those locals
 * go out of scope.
 */
#include "acoustics/engine/ThreadPool.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "acoustics/engine/ThreadPoolListener.h"
#include "tests/acoustics/fixtures/BoundedWait.h"

using orvale::acoustics::JobListener;
using orvale::acoustics::JobWrapper;
using orvale::acoustics::ThreadPool;
using orvale::acoustics::ThreadPoolListener;
using orvale::orvgen::kBoundMs;
using orvale::orvgen::waitForFlag;

namespace {

// The hooks of one job, each with the listener's state at that moment, in call order.
// It outlives the listener, which the pool deletes together with its job.
class HookLog
{
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
    // Returns a copy made under the lock, so the caller can compare it while hooks may still be
    // adding entries.
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

// Turns each hook call into one log entry. The cancelled and finished hooks record first and call
// the base class afterwards, so the entry holds the state on entry to the hook, before the base
// class has acted.
class RecordingListener : public ThreadPoolListener
{
public:
    RecordingListener(ThreadPool& pool, std::shared_ptr<HookLog> hookLog)
        : ThreadPoolListener(pool), log(std::move(hookLog))
    {
    }

    void onJobQueued(std::uint64_t) override { record("queued"); }
    void onJobStarted(std::uint64_t) override { record("started"); }
    void onJobCancelled(std::uint64_t id) override
    {
        record("cancelled");
        ThreadPoolListener::onJobCancelled(id);
    }
    void onJobFinished(std::uint64_t id) override
    {
        record("finished");
        ThreadPoolListener::onJobFinished(id);
    }

private:
    // Joins hook name and numeric state: a started hook that finds state 2 gives "started:2", the
    // form the tests compare against.
    void record(const char* hook) { log->add(std::string(hook) + ":" + std::to_string(getState())); }

    std::shared_ptr<HookLog> log;
};

// Keeps the log reachable after the wrapper has been moved into the pool; from then on only the
// log member may be used.
struct Recorded
{
    std::unique_ptr<JobWrapper> wrapper;
    std::shared_ptr<HookLog> log;
};

Recorded makeRecorded(ThreadPool& pool)
{
    auto wrapper = pool.makeWrapper();
    auto log = std::make_shared<HookLog>();
    // The listener gets its own shared reference to the log, so the entries can still be read once
    // the job and its listener are gone.
    wrapper->assignJobListener(std::make_unique<RecordingListener>(pool, log));
    return {std::move(wrapper), log};
}

// Waits for a job that may already have ended (the pool answers false for an unknown
// job), and tells whether the job is gone.
bool ended(ThreadPool& pool, std::uint64_t id)
{
    // The result is dropped on purpose: false can mean a time-out or a job that had already left.
    // The contains() call below tells the two apart.
    pool.waitForJobToFinish(id, kBoundMs);
    return !pool.contains(id);
}

} // namespace

TEST(ThreadPoolSize, FollowsPhysicalAndLogicalCoreCounts)
{
    // With -1 the size follows the cores: 4 physical and 8 logical give 4, while 4 and 4 give 4 -
    // 1 = 3, and 1 and 1 would give 0 but is raised to 1. Other requests ignore the cores.
    struct Case { int requested, physical, logical, expected; };
    const Case cases[] = {
        {-1, 4, 8, 4},  // hyper-threading: one worker per physical core
        {-1, 4, 4, 3},  // no SMT: one fewer
        {-1, 1, 1, 1},  // never below one
        {-1, 2, 2, 1},
        {-1, 8, 16, 8},
        {0, 8, 8, 1},   // explicit sizes below 2 become 1
        {-7, 8, 8, 1},
        {3, 8, 8, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreadPool::numThreadsFor(c.requested, c.physical, c.logical), c.expected)
            << c.requested << " on " << c.physical << "/" << c.logical;

    const int physical = juce::SystemStats::getNumPhysicalCpus();
    const int logical = juce::SystemStats::getNumCpus();
    // The same rule applied to the machine running the test, so the expected value differs from
    // host to host.
    const int expected = std::max(1, physical >= logical ? physical - 1 : physical);
    EXPECT_EQ(ThreadPool(-1).getNumThreads(), expected);
    EXPECT_EQ(ThreadPool(0).getNumThreads(), 1);
    EXPECT_EQ(ThreadPool(2).getNumThreads(), 2);
}

TEST(ThreadPool, RunsBodyThenCompletionAndReportsEachState)
{
    ThreadPool pool(2);
    auto job = makeRecorded(pool);
    std::mutex orderMutex;
    std::vector<std::string> order;
    job.wrapper->assignJob([&] { std::lock_guard<std::mutex> l(orderMutex); order.push_back("body"); });
    job.wrapper->assignCompletion(
        [&] { std::lock_guard<std::mutex> l(orderMutex); order.push_back("completion"); });
    // The queued hook is triggered by hand here, which is where "queued:1" comes from; tests that
    // skip this call expect logs without a queued entry. It has to happen before the move, while
    // the wrapper is still owned here.
    job.wrapper->getJobListener()->setQueuedJob(job.wrapper->getId());
    const auto id = pool.addJob(std::move(job.wrapper));

    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ended(pool, id));
    EXPECT_EQ(order, (std::vector<std::string>{"body", "completion"}));
    EXPECT_EQ(job.log->calls(),
              (std::vector<std::string>{"queued:1", "started:2", "finished:5"}));
    EXPECT_TRUE(pool.waitForAll(kBoundMs));
    EXPECT_FALSE(pool.anyJobsRunning());
    EXPECT_FALSE(pool.setThreadPriorities(5));
}

TEST(ThreadPool, CancellingARunningJobRaisesItsExitFlagAndSkipsItsCompletion)
{
    ThreadPool pool(2);
    auto job = makeRecorded(pool);
    juce::WaitableEvent running(true);
    std::atomic<int> stateSeenByBody{-1};
    std::atomic<bool> completionRan{false};
    // Flag and listener are fetched before the move empties job.wrapper. Only the body uses them
    // afterwards, while the job still exists.
    auto& exitFlag = job.wrapper->getExitFlag();
    auto* listener = job.wrapper->getJobListener(); // alive while the body runs
    job.wrapper->assignJob([&] {
        running.signal();
        // If the flag isn't raised within the bound, stateSeenByBody keeps its initial -1 and the
        // check below fails instead of the test hanging.
        if (waitForFlag(exitFlag))
            stateSeenByBody = listener->getState();
    });
    job.wrapper->assignCompletion([&] { completionRan = true; });
    const auto id = pool.addJob(std::move(job.wrapper));

    // Cancelling must wait until the body runs: a job cancelled while still queued is dropped
    // without any hook, and the log would stay empty.
    ASSERT_TRUE(running.wait(kBoundMs));
    EXPECT_TRUE(pool.isJobRunning(id));
    pool.cancelAllJobs();
    ASSERT_TRUE(ended(pool, id));

    EXPECT_EQ(stateSeenByBody.load(), JobListener::ExitSignalled);
    EXPECT_EQ(job.log->calls(), (std::vector<std::string>{"started:2", "cancelled:4"}));
    EXPECT_FALSE(completionRan.load());
    EXPECT_FALSE(pool.contains(id));
}

TEST(ThreadPool, AJobRemovedBeforeItStartsGetsNoHookAndNeverRuns)
{
    // The blocker occupies the only worker, so the two jobs added after it stay queued until
    // release is signalled.
    ThreadPool pool(1);
    juce::WaitableEvent blockerRunning(true), release(true);
    const auto blocker = pool.addJob([&] {
        blockerRunning.signal();
        release.wait(kBoundMs);
    });
    ASSERT_TRUE(blockerRunning.wait(kBoundMs));

    std::atomic<bool> bodyRan{false}, completionRan{false};
    auto removed = makeRecorded(pool);
    removed.wrapper->assignJob([&] { bodyRan = true; });
    removed.wrapper->assignCompletion([&] { completionRan = true; });
    const auto removedId = pool.addJob(std::move(removed.wrapper));
    auto cancelled = makeRecorded(pool);
    cancelled.wrapper->assignJob([&] { bodyRan = true; });
    const auto cancelledId = pool.addJob(std::move(cancelled.wrapper));

    // The running blocker counts as well as the two queued jobs.
    EXPECT_EQ(pool.getNumJobs(), 3);
    // A zero time-out is enough because a queued job is taken out at once, with nothing to wait
    // for.
    EXPECT_TRUE(pool.removeJob(removedId, false, 0));
    EXPECT_TRUE(pool.cancelJob(cancelledId));
    EXPECT_FALSE(pool.contains(removedId));
    EXPECT_FALSE(pool.contains(cancelledId));
    EXPECT_FALSE(pool.removeJob(removedId, true, 0)) << "a removed job is unknown";
    EXPECT_TRUE(removed.log->calls().empty());

    release.signal();
    // Draining the pool first gives the worker its chance to pick up a job left in the queue;
    // checking bodyRan earlier would prove nothing.
    EXPECT_TRUE(pool.waitForAll(kBoundMs));
    EXPECT_FALSE(pool.contains(blocker));
    EXPECT_FALSE(bodyRan.load());
    EXPECT_FALSE(completionRan.load());
}

TEST(ThreadPool, RemovingARunningJobWaitsForItToEnd)
{
    ThreadPool pool(2);
    juce::WaitableEvent running(true), release(true);
    std::atomic<bool> sawExit{false};
    const auto cancelable = pool.addCancelableJob([&](std::atomic<bool>& exit) {
        running.signal();
        sawExit = waitForFlag(exit);
    });
    ASSERT_TRUE(running.wait(kBoundMs));
    // Passing true raises the job's exit flag, which lets the body return within the bound and
    // sets sawExit.
    EXPECT_TRUE(pool.removeJob(cancelable, true, kBoundMs));
    EXPECT_TRUE(sawExit.load());
    EXPECT_FALSE(pool.contains(cancelable));

    // Without interrupting, a job that goes on running makes the removal time out.
    running.reset();
    const auto stubborn = pool.addJob([&] {
        running.signal();
        release.wait(kBoundMs);
    });
    // The event is manual-reset, so without the reset above this wait would return on the first
    // job's signal, and the removal could find the second job still queued and succeed.
    ASSERT_TRUE(running.wait(kBoundMs));
    EXPECT_FALSE(pool.removeJob(stubborn, false, 10));
    EXPECT_TRUE(pool.contains(stubborn));
    release.signal();
    // The job refers to running and release, which are destroyed before the pool because they are
    // declared after it, so it must end here.
    EXPECT_TRUE(ended(pool, stubborn));
}

TEST(ThreadPool, AJobThatThrowsEndsAsFailedAndTheWorkerGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> body;
        std::function<void()> completion;
    };
    // Calling an empty std::function throws std::bad_function_call, so the empty body belongs with
    // the throwing ones.
    const Case cases[] = {
        {"body throws a standard exception", [] { throw std::runtime_error("boom"); }, [] {}},
        {"body throws something else", [] { throw 42; }, [] {}},
        {"empty body", std::function<void()>(), [] {}},
        {"completion throws", [] {}, [] { throw std::logic_error("late"); }},
    };

    ThreadPool pool(1); // one worker: a later job runs only if the worker survived
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto job = makeRecorded(pool);
        std::atomic<int> completions{0};
        job.wrapper->assignJob(c.body);
        job.wrapper->assignCompletion([&completions, completion = c.completion] {
            // Counted before the call, so a completion that throws still shows up as 1.
            ++completions;
            completion();
        });
        const auto id = pool.addJob(std::move(job.wrapper));
        ASSERT_TRUE(ended(pool, id)) << "waiters are released";
        EXPECT_FALSE(pool.contains(id));
        // A throw leads to the same finished hook and state 5 as a normal end, so the log alone
        // doesn't tell them apart.
        EXPECT_EQ(job.log->calls(), (std::vector<std::string>{"started:2", "finished:5"}));
        EXPECT_EQ(completions.load(), std::string(c.name) == "completion throws" ? 1 : 0);

        juce::WaitableEvent next(true);
        pool.addJob([&] { next.signal(); });
        EXPECT_TRUE(next.wait(kBoundMs));
        // next is signalled from inside the job, so the job may still be returning when the wait
        // above ends; next must outlive it.
        EXPECT_TRUE(pool.waitForAll(kBoundMs));
    }
}

TEST(ThreadPool, JobIdsAreNeverReusedAndOldIdsAreUnknown)
{
    ThreadPool pool(2);
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 50; ++i)
    {
        const auto id = pool.addJob([] {});
        // Each job is gone before the next is added, which is when a pool that recycled ids would
        // hand out an old one.
        ASSERT_TRUE(ended(pool, id));
        ids.push_back(id);
    }
    // Strictly rising neighbours rule out any duplicate among the 50 ids.
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_GT(ids[i], ids[i - 1]);

    juce::WaitableEvent release(true);
    const auto live = pool.addJob([&] { release.wait(kBoundMs); });
    // Covers the oldest id, the newest finished one and 0, which was never handed out, while
    // another job is live and could be hit by mistake.
    for (auto old : {ids.front(), ids.back(), std::uint64_t{0}})
    {
        EXPECT_FALSE(pool.contains(old));
        EXPECT_FALSE(pool.isJobRunning(old));
        EXPECT_FALSE(pool.waitForJobToFinish(old, kBoundMs)) << "returns at once";
        EXPECT_FALSE(pool.removeJob(old, true, kBoundMs));
        EXPECT_FALSE(pool.cancelJob(old));
    }
    EXPECT_TRUE(pool.contains(live)) << "no old id reached the live job";
    release.signal();
    EXPECT_TRUE(ended(pool, live));
}

TEST(ThreadPool, WaitForAllReturnsOnlyWhenThePoolIsEmpty)
{
    ThreadPool pool(3);
    std::atomic<int> done{0};
    for (int i = 0; i < 40; ++i)
        pool.addJob([&] { ++done; });
    EXPECT_TRUE(pool.waitForAll(-1));
    // With 3 workers most of the 40 jobs are queued at first, so a full count shows that the wait
    // covers queued jobs as well as running ones.
    EXPECT_EQ(done.load(), 40);
    EXPECT_FALSE(pool.anyJobsRunning());

    // A job that outlasts the time-out: the single wait fails, the call still waits.
    std::atomic<bool> slowDone{false};
    juce::WaitableEvent running(true);
    pool.addJob([&] {
        running.signal();
        juce::Thread::sleep(100); // the job's own work, longer than the time-out below
        slowDone = true;
    });
    ASSERT_TRUE(running.wait(kBoundMs));
    // The 5 ms pass long before the 100 ms sleep ends, so the result is false, yet the call
    // returns only after the job has finished and the pool is empty.
    EXPECT_FALSE(pool.waitForAll(5));
    EXPECT_TRUE(slowDone.load());
    EXPECT_EQ(pool.getNumJobs(), 0);
}

TEST(ThreadPool, DestructionRemovesWaitingJobsAndWaitsForTheRunningOne)
{
    // Declared outside the inner block so that they outlive the pool and can be read after its
    // destructor has run.
    std::atomic<bool> runningDone{false}, waitingRan{false};
    juce::WaitableEvent running(true);
    {
        ThreadPool pool(1);
        pool.addCancelableJob([&](std::atomic<bool>& exit) {
            running.signal();
            runningDone = waitForFlag(exit);
        });
        pool.addJob([&] { waitingRan = true; });
        // The first job must be running when the block ends; were it still queued, the destructor
        // would remove it and runningDone would stay false.
        ASSERT_TRUE(running.wait(kBoundMs));
    }
    // True only if the destructor raised the exit flag and then waited for the body to store the
    // result.
    EXPECT_TRUE(runningDone.load());
    EXPECT_FALSE(waitingRan.load());
}
