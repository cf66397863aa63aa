/*
 * Checks a guard that locks two recursive timed mutexes for its lifetime and refuses to take one
 * mutex as both. Ownership is probed from a second thread, and a contention test lets two threads
 * name the mutexes in opposite orders.
 */
#include "acoustics/core/ScopedLockPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

using namespace orvale::acoustics;

namespace {

// The probe needs its own thread because try_lock on a recursive mutex succeeds for the thread
// that already holds it. A successful probe unlocks again and so leaves the mutex as it found it.
bool lockableFromOtherThread(std::recursive_timed_mutex& m)
{
    return std::async(std::launch::async, [&m] {
               if (!m.try_lock())
                   return false;
               m.unlock();
               return true;
           }).get();
}

} // namespace

TEST(ScopedLockPairTest, RefusesTheSameMutexTwice)
{
    std::recursive_timed_mutex m;
    try {
        ScopedLockPair pair(m, m);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "ScopedLockPair cctor");
    }
    // No destructor runs for an object whose constructor threw, so the constructor itself must
    // leave no lock level behind.
    EXPECT_TRUE(lockableFromOtherThread(m)); // nothing left locked
}

TEST(ScopedLockPairTest, HoldsBothForItsLifetime)
{
    std::recursive_timed_mutex a;
    std::recursive_timed_mutex b;
    {
        ScopedLockPair pair(a, b);
        EXPECT_FALSE(lockableFromOtherThread(a));
        EXPECT_FALSE(lockableFromOtherThread(b));
        // Each mutex is now held at two levels. The inner guard gives back one and the outer guard
        // the other, and only then can another thread lock them.
        ScopedLockPair nested(b, a); // recursive: the holder may lock them again
    }
    EXPECT_TRUE(lockableFromOtherThread(a));
    EXPECT_TRUE(lockableFromOtherThread(b));
}

TEST(ScopedLockPairTest, OppositeOrdersOnTwoThreadsBothProgress)
{
    std::recursive_timed_mutex a;
    std::recursive_timed_mutex b;
    int counter = 0; // guarded by the pair
    auto run = [&](bool forward) {
        for (int i = 0; i < 20000; ++i) {
            if (forward) {
                ScopedLockPair pair(a, b);
                // A plain int suffices because both branches hold the same two mutexes. A lost
                // increment would show as a total below 2 * 20000.
                ++counter;
            } else {
                ScopedLockPair pair(b, a);
                ++counter;
            }
        }
    };
    auto t1 = std::async(std::launch::async, run, true);
    auto t2 = std::async(std::launch::async, run, false);
    ASSERT_EQ(t1.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(t2.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(counter, 40000);
}
