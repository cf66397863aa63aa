// Arrays register their clusters with the application's engine only while they
// are in the tree. The engine keeps a registered cluster alive, so a cluster that
// only its node holds is registered nowhere.
#include "data/Nodes/ArrayNodesTestSupport.h"

#include "src/data/App/OrvaleApp.h"

#include <gtest/gtest.h>

using namespace orvale;
using orvale::nodes_test::Load;
using orvale::nodes_test::NewArray;
using orvale::nodes_test::NewCluster;
using orvale::nodes_test::Save;

namespace {

bool Registered(const LoudspeakerClusterNode& node)
{
    return node.cluster().use_count() > 1;
}

} // namespace

TEST(ArrayRegistrationTest, ArraysAreRegisteredWhileTheyAreInTheTree)
{
    REQUIRE_SAMPLE_CATALOGUE();
    ASSERT_TRUE(OrvaleApp::Get() && OrvaleApp::Get()->engine);
    auto root = std::make_shared<Node>();
    auto group = std::make_shared<Node>();
    root->AddChild(group);

    auto cluster = NewCluster(1);
    auto array = NewArray(2);
    EXPECT_FALSE(Registered(*cluster));
    EXPECT_FALSE(Registered(*array));
    group->AddChild(cluster);
    group->AddChild(array);
    EXPECT_TRUE(Registered(*cluster));
    EXPECT_TRUE(Registered(*array));

    // Moving an array keeps it registered; taking it out of the tree unregisters it.
    root->AddChild(array);
    EXPECT_TRUE(Registered(*array));
    root->RemoveChildAt(1);
    EXPECT_FALSE(Registered(*array));
    group->RemoveChildAt(0);
    EXPECT_FALSE(Registered(*cluster));
}

TEST(ArrayRegistrationTest, ArraysReadFromAFileWaitForTheTree)
{
    REQUIRE_SAMPLE_CATALOGUE();
    ASSERT_TRUE(OrvaleApp::Get() && OrvaleApp::Get()->engine);
    auto original = NewArray(2);
    original->setNumBeams(2);

    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(
        Load(Save(*original), BeamSpeakerClusterNode::FromPropertyMap));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->numBeams(), 2u);
    EXPECT_FALSE(Registered(*array));

    auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterNode>(
        LoudspeakerClusterNode::FromPropertyMap(Save(*original).array));
    ASSERT_TRUE(cluster);
    EXPECT_FALSE(Registered(*cluster));

    auto root = std::make_shared<Node>();
    root->AddChild(array);
    root->AddChild(cluster);
    EXPECT_TRUE(Registered(*array));
    EXPECT_TRUE(Registered(*cluster));
    root->RemoveChildAt(0);
    root->RemoveChildAt(0);
    EXPECT_FALSE(Registered(*array));
    EXPECT_FALSE(Registered(*cluster));
}
