/*
 * Drives EngineThread through its public calls and checks which job bodies and completions run,
 * and when. A test that needs a job to stay queued calls stop() before submitting it and start()
 * to let it go. A test that needs a job in progress waits for an event that the body signals.
 * Results come back through captured flags and counters, so a test reads them after waiting for
 * the job or for the whole engine.
 */
#include "acoustics/engine/EngineThread.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "acoustics/engine/ThreadPool.h"
#include "tests/acoustics/fixtures/BoundedWait.h"

using orvale::acoustics::EngineThread;
using orvale::acoustics::ThreadPool;
using orvale::orvgen::kBoundMs;
using orvale::orvgen::waitForFlag;

TEST(EngineThread, RunsJobsAndTheirCompletionsOnThePool)
{
    EngineThread engine;
    // The expected count is worked out from the cores of the machine running the test, so no fixed
    // number is assumed.
    EXPECT_EQ(engine.getNumThreads(),
              ThreadPool::numThreadsFor(-1, juce::SystemStats::getNumPhysicalCpus(),
                                        juce::SystemStats::getNumCpus()));

    std::mutex mutex;
    std::vector<int> bodies, completions;
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 20; ++i)
        ids.push_back(engine.addJob(
            [&, i] { std::lock_guard<std::mutex> l(mutex); bodies.push_back(i); },
            [&, i] {
                // Bodies and completions may run on different workers, so both lists share one
                // mutex. A completion that overtook its body would not be recorded, leaving fewer
                // than 20 entries.
                std::lock_guard<std::mutex> l(mutex);
                // The body of the same job has run before its completion.
                if (std::find(bodies.begin(), bodies.end(), i) != bodies.end())
                    completions.push_back(i);
            }));
    engine.waitForAll(-1);

    // Reading the lists without the mutex relies on waitForAll having seen the last completion
    // end.
    EXPECT_EQ(bodies.size(), 20u);
    EXPECT_EQ(completions.size(), 20u);
    EXPECT_FALSE(engine.anyJobsRunning());
    // An id of 0 stands for "no job", which waitForJobToFinish relies on in the next test.
    for (auto id : ids)
        EXPECT_NE(id, 0u);
}

TEST(EngineThread, AJobSubmittedWhileStoppedWaitsForStart)
{
    EngineThread engine;
    engine.stop();
    juce::WaitableEvent ran(true);
    std::atomic<bool> completed{false};
    const auto id = engine.addJob([&] { ran.signal(); }, [&] { completed = true; });

    EXPECT_FALSE(engine.anyJobsRunning()) << "the job waits in the engine thread's queue";
    const auto before = juce::Time::getMillisecondCounter();
    engine.waitForJobToFinish(id, 0);
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, 1000u)
        << "a time-out of 0 gives up after one poll";
    engine.waitForJobToFinish(0, -1); // no job: returns at once
    EXPECT_FALSE(ran.wait(0));

    engine.start();
    EXPECT_TRUE(ran.wait(kBoundMs));
    // The event is signalled by the body, before the completion has run, so the job itself must be
    // waited for before completed is read.
    engine.waitForJobToFinish(id, kBoundMs);
    EXPECT_TRUE(completed.load());
}

TEST(EngineThread, CancellingDuringACancelableJobRaisesItsExitFlag)
{
    EngineThread engine;
    juce::WaitableEvent running(true);
    std::atomic<bool> sawExit{false}, completed{false};
    const auto id = engine.addCancelableJob(
        [&](std::atomic<bool>& exit) {
            // Signalling first makes sure that the cancellation meets a started body; a job still
            // in the queue would be dropped without ever setting sawExit.
            running.signal();
            sawExit = waitForFlag(exit);
        },
        [&] { completed = true; });
    ASSERT_TRUE(running.wait(kBoundMs));
    EXPECT_TRUE(engine.isJobRunning(id));

    engine.cancelAllJobs();
    engine.waitForJobToFinish(id, kBoundMs);
    EXPECT_TRUE(sawExit.load());
    EXPECT_FALSE(completed.load());
    EXPECT_FALSE(engine.isJobRunning(id));
}

TEST(EngineThread, RemovedOrCancelledQueuedJobsNeverRun)
{
    EngineThread engine;
    engine.stop();
    // Each callback adds a different power of ten, so the total names the ones that ran: 100 is
    // the kept job alone, while 101 would mean that the removed body had run too.
    std::atomic<int> ran{0};
    const auto removed = engine.addJob([&] { ran += 1; }, [&] { ran += 10; });
    engine.addJob([&] { ran += 100; }, {});
    engine.removeJob(removed, 0, false);
    engine.start();
    engine.waitForAll(-1);
    EXPECT_EQ(ran.load(), 100);

    engine.stop();
    engine.addJob([&] { ran += 1000; }, {});
    engine.cancelAllJobs();
    engine.start();
    // The sentinel shows that the engine still takes work after a cancellation, so an unchanged
    // total means the job was dropped, not that nothing ran.
    juce::WaitableEvent sentinel(true);
    engine.addJob([&] { sentinel.signal(); }, {});
    ASSERT_TRUE(sentinel.wait(kBoundMs));
    engine.waitForAll(-1);
    EXPECT_EQ(ran.load(), 100);
}

TEST(EngineThread, RemovingARunningJobReachesItThroughAWorker)
{
    EngineThread engine;
    // With a single worker the body would occupy it while waiting for the very flag that the
    // removal has to raise.
    if (engine.getNumThreads() < 2)
        GTEST_SKIP() << "the removal needs a second worker";

    juce::WaitableEvent running(true);
    std::atomic<bool> sawExit{false}, completed{false};
    const auto id = engine.addCancelableJob(
        [&](std::atomic<bool>& exit) {
            running.signal();
            sawExit = waitForFlag(exit);
        },
        [&] { completed = true; });
    ASSERT_TRUE(running.wait(kBoundMs));

    engine.removeJob(id, kBoundMs, true);
    engine.addJob([] {}, {}); // the removal reaches the pool at the next wake-up
    engine.waitForJobToFinish(id, kBoundMs);
    EXPECT_TRUE(sawExit.load());
    EXPECT_FALSE(completed.load());
}

TEST(EngineThread, CompletionsMaySubmitFurtherJobs)
{
    EngineThread engine;
    juce::WaitableEvent second(true);
    // The inner addJob is called from within a completion, so the engine must be able to accept a
    // job while it is still running one.
    engine.addJob([] {}, [&] { engine.addJob([&] { second.signal(); }, {}); });
    EXPECT_TRUE(second.wait(kBoundMs));
}

TEST(EngineThread, AThrowingJobDoesNotStopTheEngine)
{
    EngineThread engine;
    std::atomic<bool> completed{false};
    const auto id = engine.addJob([] { throw std::runtime_error("boom"); }, [&] { completed = true; });
    engine.waitForJobToFinish(id, kBoundMs);
    engine.waitForAll(-1);
    EXPECT_FALSE(completed.load());

    juce::WaitableEvent next(true);
    engine.addJob([&] { next.signal(); }, {});
    EXPECT_TRUE(next.wait(kBoundMs));
}

TEST(EngineThread, DestructionWaitsForRunningJobsAndDiscardsParkedOnes)
{
    // These flags are declared outside the block because a job still writes to them while the
    // engine is being destroyed.
    std::atomic<bool> runningDone{false}, parkedRan{false};
    {
        EngineThread engine;
        juce::WaitableEvent running(true);
        engine.addJob(
            [&] {
                running.signal();
                juce::Thread::sleep(50); // the job's own work, still going on at destruction
                runningDone = true;
            },
            {});
        ASSERT_TRUE(running.wait(kBoundMs));
        // Stopping only after the first job has begun separates the two cases: that job is already
        // on the pool, while the next one stays queued until the scope ends.
        engine.stop();
        engine.addJob([&] { parkedRan = true; }, {});
    }
    EXPECT_TRUE(runningDone.load());
    EXPECT_FALSE(parkedRan.load());
}

TEST(EngineThread, ManyThreadsSubmitAndCancelConcurrently)
{
    EngineThread engine;
    std::atomic<int> ran{0};
    std::vector<std::thread> submitters;
    for (int t = 0; t < 4; ++t)
        submitters.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
            {
                const auto id = engine.addCancelableJob(
                    [&](std::atomic<bool>& exit) {
                        if (!exit.load())
                            ++ran;
                    },
                    {});
                // Cancellation is not limited to the calling thread's jobs, so it also hits what
                // the other three submitters have queued or running.
                if (i % 10 == 0)
                    engine.cancelAllJobs();
                if (i % 7 == 0)
                    engine.removeJob(id, 0, true);
            }
        });
    for (auto& s : submitters)
        s.join();
    engine.waitForAll(-1);
    EXPECT_FALSE(engine.anyJobsRunning());
    // Four threads submit 50 jobs each and a job counts at most once, giving 200 as the ceiling.
    // How many are cancelled or removed first depends on timing, so no lower bound holds.
    EXPECT_LE(ran.load(), 200);
}
