/*
 * Drives an animation queue by hand, calling ExecuteStep where a timer tick would, and checks the
 * trace its callbacks leave. An entry pairs a step function, whose true result asks for another
 * tick, with a completion function that is told whether the entry was cancelled. Entries run
 * strictly in order of arrival.
 */
#include "src/views/Adapters/AnimationQueue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvale;

namespace {

TEST(AnimationQueueTest, InitializeStartsThePreciseTimerOnce)
{
    AnimationQueue queue;
    EXPECT_FALSE(queue.isRunning());
    queue.Initialize(33);
    EXPECT_TRUE(queue.isRunning());
    // The second call changes nothing on a running queue: the interval stays 33, not 500.
    queue.Initialize(500);
    EXPECT_EQ(queue.interval(), 33);
}

TEST(AnimationQueueTest, OnlyTheFrontEntryAdvancesAndCancelEndsItOneTickLater)
{
    AnimationQueue queue;
    std::vector<std::string> trace;
    auto entry = [&](const std::string& name, int steps) {
        queue.Enqueue([&trace, name, steps](int count) {
                          trace.push_back(name + std::to_string(count));
                          // The count starts at 0, so an entry of 2 steps returns true at 0 and
                          // false at 1.
                          return count + 1 < steps;
                      },
                      [&trace, name](bool cancelled) { trace.push_back(name + (cancelled ? " cancelled" : " done")); });
    };
    entry("a", 1);
    entry("b", 5);
    entry("c", 2);
    queue.ExecuteStep(); // a finishes on its first step, done on the same tick
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a done"}));
    queue.ExecuteStep();
    queue.Cancel(false); // only b
    queue.ExecuteStep(); // b runs once more, then ends cancelled
    queue.ExecuteStep();
    queue.ExecuteStep();
    queue.ExecuteStep(); // nothing left
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a done", "b0", "b1", "b cancelled", "c0", "c1", "c done"}));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(AnimationQueueTest, AnEntryWithoutFunctionsIsSkippedNotThrown)
{
    AnimationQueue queue;
    test::LogCapture log;
    bool done = false;
    queue.Enqueue(AnimationQueue::StepFunction(), [](bool) {});
    queue.Enqueue([](int) { return false; }, [&done](bool) { done = true; });
    // One tick drops the incomplete entry without running its successor, so one entry remains.
    EXPECT_NO_THROW(queue.ExecuteStep());
    EXPECT_EQ(queue.size(), 1);
    queue.ExecuteStep();
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.contains("Animation without step or completion function skipped"));
}

} // namespace
