/*
 * Checks point sets and the store that keeps them by id. The first tests cover how FieldPoints
 * numbers its points, copies itself and behaves when several threads grow or assign sets. The
 * EnginePoints tests then cover what the store hands out for known, unknown and removed ids, and
 * whether a reader can ever see a half-written set.
 */
#include "acoustics/engine/FieldPoints.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "acoustics/engine/EnginePoints.h"
#include "acoustics/engine/FieldPointsData.h"

using orvale::acoustics::EnginePoints;
using orvale::acoustics::FieldPoint;
using orvale::acoustics::FieldPoints;
using orvale::acoustics::FieldPointsData;

TEST(FieldPoints, SetsMadeOneAfterAnotherGetConsecutivePointIds)
{
    FieldPoints first, second;
    first.addPoint(1.0, 2.0, 3.0);
    first.addPoint(4.0, 5.0, 6.0);
    second.addPoint(7.0, 8.0, 9.0);

    const auto a = first.getPoints();
    const auto b = second.getPoints();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[1].id, a[0].id + 1);
    // The second set continues where the first ended, so the ids come from one sequence shared by
    // all sets. The exact steps of 1 hold only while no other thread is adding points.
    EXPECT_EQ(b[0].id, a[1].id + 1);
    EXPECT_DOUBLE_EQ(a[1].x, 4.0);
    EXPECT_DOUBLE_EQ(a[1].y, 5.0);
    EXPECT_DOUBLE_EQ(a[1].z, 6.0);

    FieldPoint point;
    EXPECT_TRUE(second.getPoint(0, point));
    EXPECT_DOUBLE_EQ(point.z, 9.0);
    EXPECT_FALSE(second.getPoint(1, point)) << "out of range is refused";
    EXPECT_EQ(FieldPoints().getTarget(), ~std::uint64_t{0});
}

TEST(FieldPoints, PointIdsStayUniqueWhenSetsGrowOnSeveralThreads)
{
    FieldPoints shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 250; ++i)
                shared.addPoint(i, t, 0.0);
        });
    for (auto& t : threads)
        t.join();

    auto points = shared.getPoints();
    // Four threads add 250 points each; an append lost to a race would leave fewer than 1000.
    ASSERT_EQ(points.size(), 1000u);
    std::vector<std::uint64_t> ids;
    for (const auto& p : points)
        ids.push_back(p.id);
    // adjacent_find compares neighbours only, so equal ids must first be sorted next to each
    // other.
    std::sort(ids.begin(), ids.end());
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
}

TEST(FieldPoints, CopiesCarryTimePointsAndTarget)
{
    FieldPoints source;
    source.addPoint(1.0, 1.0, 1.0);
    source.setTarget(42);

    FieldPoints copy(source);
    EXPECT_EQ(copy.getCreationTime(), source.getCreationTime());
    EXPECT_EQ(copy.getTarget(), 42u);
    EXPECT_EQ(copy.getPoints()[0].id, source.getPoints()[0].id);

    FieldPoints assigned;
    // The target of the assignment starts with a point of its own: a count of 1 afterwards shows
    // that the points were replaced, whereas appending would give 2.
    assigned.addPoint(9.0, 9.0, 9.0);
    assigned = source;
    EXPECT_EQ(assigned.getNumPoints(), 1u);
    EXPECT_EQ(assigned.getTarget(), 42u);
    const auto& itself = assigned;
    assigned = itself; // self-assignment leaves the set alone
    EXPECT_EQ(assigned.getNumPoints(), 1u);

    FieldPointsData data(source);
    EXPECT_EQ(data.getTarget(), 42u);
    EXPECT_EQ(data.getDataSet(), nullptr);
}

TEST(FieldPoints, CopyingBetweenTwoSetsBothWaysAtOnceDoesNotDeadlock)
{
    FieldPoints a, b;
    a.addPoint(1.0, 0.0, 0.0);
    b.addPoint(2.0, 0.0, 0.0);
    // One thread reads b and writes a while the other does the reverse. If each locked its own
    // target and then waited for its source, both would stop for good and the joins would not
    // return.
    std::thread left([&] { for (int i = 0; i < 2000; ++i) a = b; });
    std::thread right([&] { for (int i = 0; i < 2000; ++i) b = a; });
    left.join();
    right.join();
    EXPECT_EQ(a.getNumPoints(), 1u);
    EXPECT_EQ(b.getNumPoints(), 1u);
}

TEST(EnginePoints, StoresCopiesAndKeepsAHeldSetAliveAfterRemoval)
{
    EnginePoints store;
    // An unknown id yields the shared empty set instead of a null pointer, so callers can use the
    // result without a check.
    EXPECT_EQ(store.getPoints(7), EnginePoints::fpNone());
    EXPECT_TRUE(store.getPoints(7)->isEmpty());
    EXPECT_EQ(store.getPoints(7)->getTarget(), ~std::uint64_t{0});

    FieldPoints empty;
    store.addPoints(7, empty);
    EXPECT_EQ(store.getNumSets(), 0u) << "an empty set is never stored";

    FieldPoints points;
    points.addPoint(1.0, 2.0, 3.0);
    store.addPoints(7, points);
    points.addPoint(4.0, 5.0, 6.0); // the caller's set stays its own
    auto held = store.getPoints(7);
    EXPECT_EQ(held->getNumPoints(), 1u);
    EXPECT_EQ(store.getIds(), std::vector<std::uint64_t>{7});

    store.addPoints(7, points); // a changed set replaces the stored one
    EXPECT_EQ(store.getPoints(7)->getNumPoints(), 2u);

    store.removePoints(7);
    EXPECT_EQ(store.getPoints(7), EnginePoints::fpNone());
    // The set had one point when held was taken and shows two now: the second addPoints changed
    // the stored object in place, so a holder sees later updates as well.
    EXPECT_EQ(held->getNumPoints(), 2u) << "a held set outlives its removal";
    store.removePoints(99); // unknown: nothing happens
}

TEST(EnginePoints, ReadersAndWritersRunConcurrently)
{
    EnginePoints store;
    FieldPoints small, large;
    small.addPoint(0.0, 0.0, 0.0);
    for (int i = 0; i < 100; ++i)
        large.addPoint(i, 0.0, 0.0);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i)
        {
            // Odd rounds store 1 point and even rounds 100, so every overwrite changes the size.
            store.addPoints(1, i % 2 ? small : large);
            if (i % 50 == 0)
                store.removePoints(1);
        }
        done = true;
    });
    while (!done.load())
    {
        auto set = store.getPoints(1);
        const auto n = set->getPoints().size();
        // The three sizes are those of a removed, a small and a large set; anything else would be
        // a set caught halfway through a change.
        EXPECT_TRUE(n == 0 || n == 1 || n == 100);
    }
    writer.join();
    // The last removal comes at i = 450 and rounds 451 to 499 store the set again, so exactly one
    // is left.
    EXPECT_EQ(store.getNumSets(), 1u);
}
