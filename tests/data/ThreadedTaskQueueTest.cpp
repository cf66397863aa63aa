/*
 * Exercises a first-in, first-out queue of task and continuation pairs. A task runs on the worker
 * begun by Start, or on the calling thread through ProcessOneTask; its continuation then waits
 * until some thread calls ExecuteContinuations. The tests record what ran in journals or a counter
 * and compare order, batch size, threads and the handling of exceptions.
 */
#include "data/Field/FieldTestSupport.h"
#include "support/LogCapture.h"

#include "src/data/ThreadedTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace orvale;
using field_test::WaitFor;

namespace {

// What ran, in order, from any thread.
class Journal
{
public:
    void Add(int entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<int> Entries() const
    {
        // Returns a copy made under the lock, so the caller can compare it while the worker is
        // still adding entries.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::size_t Size() const { return Entries().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_entries;
};

} // namespace

TEST(ThreadedTaskQueueTest, ContinuationsRunInOrderAndInBoundedBatches)
{
    ThreadedTaskQueue queue;
    Journal tasks;
    Journal continuations;
    for (int i = 0; i < 250; ++i)
        queue.EnqueueTask([&tasks, i] { tasks.Add(i); }, [&continuations, i] { continuations.Add(i); });
    // Run on this thread, without a worker.
    while (queue.ProcessOneTask()) {
    }
    EXPECT_EQ(tasks.Size(), 250u);
    EXPECT_EQ(continuations.Size(), 0u);

    // A maximum of 0 or less still runs one continuation, hence 100, 101, 102. The next batch
    // reaches 202, the one after finds only 48 left and stops at 250, and a call on an empty list
    // changes nothing.
    struct Step
    {
        int max;
        std::size_t totalAfter;
    };
    const std::vector<Step> steps{{100, 100}, {0, 101}, {-5, 102}, {100, 202}, {100, 250}, {100, 250}};
    for (const auto& step : steps) {
        queue.ExecuteContinuations(step.max);
        EXPECT_EQ(continuations.Size(), step.totalAfter) << "max " << step.max;
    }
    std::vector<int> expected(250);
    for (int i = 0; i < 250; ++i)
        expected[i] = i;
    EXPECT_EQ(tasks.Entries(), expected);
    EXPECT_EQ(continuations.Entries(), expected);
}

TEST(ThreadedTaskQueueTest, TheWorkerRunsTasksInOrderAndEmptyTasksKeepTheirPlace)
{
    ThreadedTaskQueue queue;
    queue.Start();
    // A second Start must not add a worker; the equal thread ids below check this.
    queue.Start();
    Journal tasks;
    Journal continuations;
    // Each task stores its id before it adds to the journal. Seeing four journal entries through
    // the same mutex therefore makes these plain writes visible to this thread.
    std::vector<std::thread::id> workers(3);
    for (int i = 0; i < 3; ++i)
        queue.EnqueueTask([&, i] {
            workers[i] = std::this_thread::get_id();
            tasks.Add(i);
        },
                          [&continuations, i] { continuations.Add(i); });
    // Queued behind the others: its continuation comes last.
    queue.EnqueueTask(nullptr, [&continuations] { continuations.Add(99); });
    queue.EnqueueTask([&tasks] { tasks.Add(4); }, nullptr);

    // Continuations run only when this thread asks for them, so the condition has to execute them
    // itself on each poll. Both journals reach four: the null task adds nothing to tasks, and the
    // null continuation adds nothing to continuations.
    ASSERT_TRUE(WaitFor([&] {
        queue.ExecuteContinuations(100);
        return continuations.Size() == 4 && tasks.Size() == 4;
    }));
    EXPECT_EQ(tasks.Entries(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(continuations.Entries(), (std::vector<int>{0, 1, 2, 99}));
    // One worker, not this thread.
    EXPECT_EQ(workers[0], workers[1]);
    EXPECT_EQ(workers[1], workers[2]);
    EXPECT_NE(workers[0], std::this_thread::get_id());

    // Stopped, tasks wait; started again, the new worker goes on with them.
    queue.Stop();
    // Queued only after Stop, since a running worker could take it before the size is checked.
    queue.EnqueueTask([&tasks] { tasks.Add(5); }, nullptr);
    EXPECT_EQ(tasks.Size(), 4u);
    queue.Start();
    EXPECT_TRUE(WaitFor([&] { return tasks.Size() == 5; }));
}

TEST(ThreadedTaskQueueTest, DestroyingTheQueueRunsNothingThatIsStillQueued)
{
    // Tasks add 1 and continuations 100, so the total tells which kind ran. The counter outlives
    // both queues because their lambdas refer to it.
    std::atomic<int> ran{0};
    {
        ThreadedTaskQueue queue;
        for (int i = 0; i < 5; ++i)
            queue.EnqueueTask([&ran] { ++ran; }, [&ran] { ran += 100; });
    }
    EXPECT_EQ(ran.load(), 0);

    // Finished tasks whose continuations were never executed are dropped too.
    {
        ThreadedTaskQueue queue;
        queue.EnqueueTask([&ran] { ++ran; }, [&ran] { ran += 100; });
        // Runs the task here, which leaves its continuation waiting when the queue is destroyed:
        // the total is 1, not 101.
        queue.ProcessOneTask();
    }
    EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadedTaskQueueTest, FailuresAreLoggedAndTheQueueGoesOn)
{
    test::LogCapture log;
    ThreadedTaskQueue queue;
    Journal continuations;
    queue.EnqueueTask([] { throw std::runtime_error("grid failed"); }, [&] { continuations.Add(1); });
    // An int has no message to report, so it takes the path for unknown exceptions.
    queue.EnqueueTask([] { throw 7; }, [&] { continuations.Add(2); });
    // A null task cannot fail, so its continuation is certain to be reached and can throw in its
    // turn.
    queue.EnqueueTask(nullptr, [] { throw std::runtime_error("post failed"); });
    queue.EnqueueTask(nullptr, [] { throw 8; });
    // Being last in the queue, this entry shows that the four failures before it have been dealt
    // with.
    queue.EnqueueTask(nullptr, [&] { continuations.Add(5); });
    queue.Start();

    // The pairs whose task threw lose their continuation; a throwing continuation is
    // logged and the next one runs.
    ASSERT_TRUE(WaitFor([&] {
        queue.ExecuteContinuations(100);
        return continuations.Size() == 1;
    }));
    EXPECT_EQ(continuations.Entries(), std::vector<int>{5});
    queue.Stop();

    // The log text is compared literally, including its path and line number, so a change to the
    // wording must be made here too. The function named tells a failed task from a failed
    // continuation.
    EXPECT_TRUE(log.contains("Exception grid failed occurred @ '../../src/data/ThreadedTaskQueue::TaskProcessor() Line 75'"));
    EXPECT_TRUE(log.contains("Unknown exception occurred @ '../../src/data/ThreadedTaskQueue::TaskProcessor() Line 75'"));
    EXPECT_TRUE(log.contains("Exception post failed occurred @ '../../src/data/ThreadedTaskQueue::ExecuteContinuations()"));
    EXPECT_TRUE(log.contains("Unknown exception occurred @ '../../src/data/ThreadedTaskQueue::ExecuteContinuations()"));
}
