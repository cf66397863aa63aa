/*
 * Checks that a node can be rebuilt from nothing but its type name and property map, and that a
 * bad name and a bad map fail in different ways. The round trip writes a node to a map, builds a
 * second node from it, writes that one too and compares the two maps. An unknown name yields null
 * silently, while a map that the class refuses yields null and a log line naming the property.
 */
#include "NodesTestSupport.h"
#include "SampleCatalogueSupport.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/NodeSerializationHelper.h"
#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::test::LogCapture;

namespace {

std::shared_ptr<Node> MakeQuad()
{
    // The fourth corner lies at z = 1, off the plane of the other three, and the alpha is 200, so
    // neither a flattened corner nor a dropped alpha could pass the map comparison.
    auto quad = std::make_shared<QuadNode>("Balcony", math::Vec3(0, 0, 0), math::Vec3(4, 0, 0), math::Vec3(4, 3, 0),
                                           math::Vec3(0, 3, 1), QColor(255, 128, 0, 200), 1.1, 0.5);
    quad->setLocked(true);
    quad->setTransparent(true);
    // A transform other than identity, and both flags set, so that these values have to travel
    // through the map too.
    quad->setTransform(math::Mat4::Translation(math::Vec3(2.5, -1, 0.25)));
    return quad;
}

// A node written to a property map and built again by its type name is the same
// node: same class, same map.
void ExpectRebuiltAlike(const std::shared_ptr<Node>& original)
{
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next node
    // kind.
    ASSERT_TRUE(original);
    const std::string typeName = original->TypeName();
    EXPECT_TRUE(NodeSerializationHelper::SupportsNodeType(typeName)) << typeName;
    Node::PropertyMap map;
    original->ToPropertyMap(map);

    const std::shared_ptr<Node> rebuilt = NodeSerializationHelper::CreateNodeFromPropertyMap(typeName, map);
    ASSERT_TRUE(rebuilt) << typeName;
    EXPECT_EQ(rebuilt->TypeName(), typeName);
    EXPECT_NE(rebuilt->id(), original->id());
    Node::PropertyMap again;
    rebuilt->ToPropertyMap(again);
    // The maps are compared as exact texts, so a number that changed in its last written digit
    // would show up here.
    EXPECT_EQ(again, map) << typeName;
}

} // namespace

TEST(NodeSerializationHelperTest, RebuildsEveryNodeKindFromItsTypeNameAndMap)
{
    auto plain = std::make_shared<Node>();
    plain->setName("Group");
    ExpectRebuiltAlike(plain);

    auto physical = std::make_shared<PhysicalNode>();
    physical->setName("Anchor");
    physical->setTransform(math::Mat4::Translation(math::Vec3(1, 2, 3)));
    ExpectRebuiltAlike(physical);

    ExpectRebuiltAlike(MakeQuad());

    // The loudspeaker below comes from the sample catalogue. The kinds above are compared before
    // this requirement is checked, so they do not depend on it.
    REQUIRE_SAMPLE_CATALOGUE();
    std::shared_ptr<Node> module = LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40");
    module->setName("Module");
    ExpectRebuiltAlike(module);

    auto cluster = std::make_shared<LoudspeakerClusterNode>(acoustics::LoudspeakerCluster::create());
    cluster->setName("Fill");
    cluster->setUserNote("front fill");
    cluster->setDelay(3.5);
    ExpectRebuiltAlike(cluster);

    // An array read alone waits for its modules before it builds its beams, so only
    // its class and name are compared here (the project file tests load it whole).
    auto array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    array->setName("Main");
    array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    Node::PropertyMap map;
    array->ToPropertyMap(map);
    const auto rebuilt = NodeSerializationHelper::CreateNodeFromPropertyMap("BeamSpeakerClusterNode", map);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->TypeName(), "BeamSpeakerClusterNode");
    EXPECT_EQ(rebuilt->name(), "Main");
}

TEST(NodeSerializationHelperTest, UnknownTypeNamesGiveNoNodeAndNoMessage)
{
    Node::PropertyMap map;
    MakeQuad()->ToPropertyMap(map);
    // The map is good under the right name, so the failures below can only come from the name.
    ASSERT_TRUE(NodeSerializationHelper::CreateNodeFromPropertyMap("QuadNode", map));

    LogCapture log;
    // Type names match exactly: a different case, a trailing space or an empty text is already
    // unknown.
    for (const char* name : {"quadnode", "QuadNode ", "", "SurfaceNode", "Children", "Venue"})
    {
        EXPECT_FALSE(NodeSerializationHelper::SupportsNodeType(name)) << name;
        EXPECT_FALSE(NodeSerializationHelper::CreateNodeFromPropertyMap(name, map)) << name;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(NodeSerializationHelperTest, AMapTheClassRefusesGivesNoNodeAndTheClassLogsWhy)
{
    LogCapture log;
    EXPECT_FALSE(NodeSerializationHelper::CreateNodeFromPropertyMap("Node", {{"Transform", "x"}}));
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Name"), 1);

    // A physical node without its transform is refused too, so that a damaged file
    // cannot load a node silently put at the origin.
    EXPECT_FALSE(NodeSerializationHelper::CreateNodeFromPropertyMap("PhysicalNode", {{"Name", "Anchor"}}));
    // The log keeps growing through the test, so each count looks for a different property name.
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Transform"), 1);

    Node::PropertyMap quad;
    MakeQuad()->ToPropertyMap(quad);
    // One key is taken out of an otherwise complete map, which ties the logged name to that key.
    quad.erase("Transparent");
    EXPECT_FALSE(NodeSerializationHelper::CreateNodeFromPropertyMap("QuadNode", quad));
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Transparent"), 1);
}
