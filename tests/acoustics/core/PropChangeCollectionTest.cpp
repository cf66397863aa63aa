#include "acoustics/core/PropChangeCollection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace orvale::acoustics;

namespace {

std::uint64_t steadyMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

struct Facade : PropsChangedListener
{
    int calls = 0;
    bool sawChange = false;
    std::uint64_t stampSeen = 0;
    void onPropsChanged(PropChangeCollection& c) override
    {
        ++calls;
        // the facade reads the collection from inside the notification
        sawChange = c.hasAnythingChanged();
        stampSeen = c.getChangeStamp();
    }
};

class PropChangeCollectionTest : public ::testing::Test
{
protected:
    PropChange cluster;
    PropChange environment;
    Facade facade;
};

} // namespace

TEST_F(PropChangeCollectionTest, StampStartsAtConstructionTime)
{
    const auto before = steadyMs();
    PropChangeCollection collection;
    const auto after = steadyMs();
    EXPECT_GE(collection.getChangeStamp(), before);
    EXPECT_LE(collection.getChangeStamp(), after);
    EXPECT_FALSE(collection.hasAnythingChanged());
}

TEST_F(PropChangeCollectionTest, ChangeRunsFromSourceThroughCollectionToListener)
{
    PropChangeCollection collection;
    collection.addProp(&cluster);
    collection.addProp(&environment);
    collection.addProp(nullptr);
    collection.addListener(&facade);
    collection.addListener(&facade);
    collection.addListener(nullptr);

    const auto before = steadyMs();
    cluster.onPropChange(PropChange::BeamChanged);
    environment.onPropChange(PropChange::EnvironmentChanged);
    const auto after = steadyMs();

    EXPECT_EQ(facade.calls, 2);
    EXPECT_TRUE(facade.sawChange);
    EXPECT_GE(collection.getChangeStamp(), before);
    EXPECT_LE(collection.getChangeStamp(), after);
    EXPECT_EQ(facade.stampSeen, collection.getChangeStamp());
    const auto types = collection.getChangeTypes();
    EXPECT_EQ(types.size(), 2u);
    EXPECT_EQ(types.count(PropChange::BeamChanged), 1u);
    EXPECT_EQ(types.count(PropChange::EnvironmentChanged), 1u);

    collection.resetChanges();
    EXPECT_EQ(collection.getChangeStamp(), 0u);
    EXPECT_FALSE(collection.hasAnythingChanged());
    EXPECT_FALSE(cluster.hasAnythingChanged());
    EXPECT_FALSE(environment.hasAnythingChanged());

    // an unregistered source no longer reaches the collection
    collection.removeProp(&cluster);
    collection.removeProp(nullptr);
    cluster.onPropChange(PropChange::GainChanged);
    EXPECT_FALSE(collection.hasAnythingChanged());
    EXPECT_EQ(facade.calls, 2);

    collection.removeListener(&facade);
    environment.onPropChange(PropChange::EnvironmentChanged);
    EXPECT_TRUE(collection.hasAnythingChanged());
    EXPECT_EQ(facade.calls, 2);
}

TEST_F(PropChangeCollectionTest, SourcesOutlivingTheCollectionForgetIt)
{
    {
        PropChangeCollection collection;
        collection.addProp(&cluster);
    }
    // must not reach the destroyed collection (the sanitizer build would report it)
    cluster.onPropChange(PropChange::GainChanged);
    EXPECT_TRUE(cluster.hasAnythingChanged());
}

TEST_F(PropChangeCollectionTest, ResetWhileAnotherThreadNotifiesDoesNotDeadlock)
{
    // A change locks its source and then the collection; a reset locks the collection and
    // then each source. Both must keep making progress.
    PropChangeCollection collection;
    collection.addProp(&cluster);
    collection.addListener(&facade);
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};

    // Waits, within a generous bound, until the changer has made more than `count` changes.
    const auto changedBeyond = [&](int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (changes.load() <= count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return changes.load() > count;
    };

    auto changer = std::async(std::launch::async, [&] {
        while (!stop.load()) {
            cluster.onPropChange(PropChange::GainChanged);
            ++changes;
        }
    });
    // Lets the changer end whichever way the test leaves (its future waits for it).
    struct StopOnExit
    {
        std::atomic<bool>& flag;
        ~StopOnExit() { flag = true; }
    } stopOnExit{stop};
    // The resets start once changes are flowing, so the two really overlap.
    ASSERT_TRUE(changedBeyond(0)) << "change deadlocked";
    auto resetter = std::async(std::launch::async, [&] {
        for (int i = 0; i < 2000; ++i)
            collection.resetChanges();
    });
    ASSERT_EQ(resetter.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "reset deadlocked";
    EXPECT_TRUE(changedBeyond(changes.load())) << "changes stopped after the resets";
    stop = true;
    ASSERT_EQ(changer.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "change deadlocked";
}
