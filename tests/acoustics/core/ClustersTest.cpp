#include "acoustics/core/Clusters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvale::acoustics;

namespace {

// The registry never looks inside a cluster, so stand-in pointers with an owner that
// counts the references are enough here.
struct Handles
{
    int storage[3] = {};
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::shared_ptr<LoudspeakerClusterImpl> get(int i)
    {
        return std::shared_ptr<LoudspeakerClusterImpl>(owner, reinterpret_cast<LoudspeakerClusterImpl*>(&storage[i]));
    }
};

} // namespace

TEST(ClustersTest, RegistersOnceInOrderAndRemovesKeepingOrder)
{
    Handles h;
    Clusters registry;
    const auto a = h.get(0);
    const auto b = h.get(1);
    const auto c = h.get(2);
    registry.addCluster(a);
    registry.addCluster(b);
    registry.addCluster(a);       // already registered
    registry.addCluster(nullptr); // ignored
    registry.addCluster(c);
    using List = std::vector<std::shared_ptr<LoudspeakerClusterImpl>>;
    EXPECT_EQ(registry.getClusters(), (List{a, b, c}));

    registry.removeCluster(b);
    registry.removeCluster(b);       // not registered any more
    registry.removeCluster(nullptr); // nothing
    EXPECT_EQ(registry.getClusters(), (List{a, c}));

    registry.addCluster(b); // can be registered again after removal
    EXPECT_EQ(registry.getClusters(), (List{a, c, b}));

    const long before = h.owner.use_count();
    registry.clearAll();
    EXPECT_TRUE(registry.getClusters().empty());
    EXPECT_EQ(h.owner.use_count(), before - 3); // the registry's references are released
}

TEST(ClustersTest, AddingTwiceThenRemovingLeavesItEmpty)
{
    Handles h;
    Clusters registry;
    registry.addCluster(h.get(0));
    registry.addCluster(h.get(0));
    registry.removeCluster(h.get(0));
    EXPECT_TRUE(registry.getClusters().empty());
}
