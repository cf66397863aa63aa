/*
 * Checks that an array node and the acoustics cluster it wraps stay in step, and that the node's
 * state survives a property map. Modules enter and leave through AddChild and RemoveChildAt, which
 * have to change the child list and the cluster together or not at all. The node keeps the angles
 * as requested and turns its transform by them, while the cluster receives clamped angles and a
 * position taken from the matrix. Gain, delay and mute are held by the cluster and read back from
 * it. Input that is not finite must leave the previous state standing.
 */
#include "ArrayNodesTestSupport.h"
#include "NodesTestSupport.h"

#include "acoustics/cluster/LoudspeakerClusterImpl.h"
#include "acoustics/math/MathUtil.h"
#include "src/data/Nodes/QuadNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::nodes_test::ExpectMatrixNear;
using orvale::nodes_test::Damaged;
using orvale::nodes_test::Module;
using orvale::nodes_test::NewCluster;
using orvale::test::LogCapture;

namespace {

using math::kPi;

// Rotation of roll about x, then pitch about y, then yaw about z, written out.
math::Mat4 HandRotation(double roll, double pitch, double yaw)
{
    // The product of the three rotations is multiplied out here so that expectations do not rest
    // on the code under test. For a yaw of a quarter turn alone, entry (1,0) is 1 and entry (0,1)
    // is -1, which takes x to y.
    const double cr = std::cos(roll), sr = std::sin(roll);
    const double cp = std::cos(pitch), sp = std::sin(pitch);
    const double cy = std::cos(yaw), sy = std::sin(yaw);
    // A default matrix is the identity, so the fourth row and column need no assignment. Tests
    // fill in the position afterwards.
    math::Mat4 m;
    m(0, 0) = cy * cp;
    m(0, 1) = cy * sp * sr - sy * cr;
    m(0, 2) = cy * sp * cr + sy * sr;
    m(1, 0) = sy * cp;
    m(1, 1) = sy * sp * sr + cy * cr;
    m(1, 2) = sy * sp * cr - cy * sr;
    // With this sign a positive pitch tilts the x axis towards negative z.
    m(2, 0) = -sp;
    m(2, 1) = cp * sr;
    m(2, 2) = cp * cr;
    return m;
}

// Gives access to getFirst and getLast, which the tests use to check module order. The node must
// have a cluster, and a cluster of another class makes the cast throw.
acoustics::LoudspeakerClusterImpl& Impl(const LoudspeakerClusterNode& node)
{
    return dynamic_cast<acoustics::LoudspeakerClusterImpl&>(*node.cluster());
}

// Returns a fresh map with the ten keys of an array. The values differ from a new array's
// defaults, so a key that is skipped on reading shows up, and they are spelled the way the node
// writes them, because one test compares whole maps. The fourth column of the matrix holds the
// position (4, -2, 6).
Node::PropertyMap ValidMap()
{
    return {{"Name", "Main left"},
            {"Transform", "| 1 0 0 4 || 0 1 0 -2 || 0 0 1 6 || 0 0 0 1 |"},
            {"UserNote", "flown from the truss"},
            {"Locked", "true"},
            {"Visible", "false"},
            {"ZRotation", "0.5"},
            {"Pitch", "-0.25"},
            {"ClusterGain", "-6"},
            {"Muted", "true"},
            {"ClusterDelay", "12.5"}};
}

} // namespace

TEST(LoudspeakerClusterNodeTest, NewArrayHasTheDocumentedDefaults)
{
    // An array without modules is enough here, so this test needs no sample catalogue.
    auto node = NewCluster();
    EXPECT_EQ(node->TypeName(), "LoudspeakerClusterNode");
    EXPECT_FALSE(node->locked());
    EXPECT_TRUE(node->visible());
    EXPECT_TRUE(node->userNote().empty());
    EXPECT_EQ(node->pitch(), 0.0);
    EXPECT_EQ(node->zRotation(), 0.0);
    EXPECT_EQ(node->clusterGain(), 0.0);
    EXPECT_FALSE(node->muted());
    EXPECT_EQ(node->delay(), 0.0);

    // Without a cluster the engine values read as neutral and nothing breaks.
    LoudspeakerClusterNode empty(nullptr);
    empty.setClusterGain(-3.0);
    empty.setMaxGain();
    empty.setPitch(0.3);
    // The -3 had no cluster to go to, so the gain still reads as zero.
    EXPECT_EQ(empty.clusterGain(), 0.0);
    EXPECT_EQ(empty.maxHeadroom(), 0.0);
    EXPECT_EQ(empty.getBOM().getNumItems(), 0u);
    Node::PropertyMap map;
    // The three keys backed by the engine are written even without a cluster, with neutral values.
    empty.ToPropertyMap(map);
    EXPECT_EQ(map.at("ClusterGain"), "0");
    EXPECT_EQ(map.at("Muted"), "false");
    EXPECT_EQ(map.at("ClusterDelay"), "0");
}

TEST(LoudspeakerClusterNodeTest, ReadsEveryKeyAndWritesItBack)
{
    auto node = std::dynamic_pointer_cast<LoudspeakerClusterNode>(LoudspeakerClusterNode::FromPropertyMap(ValidMap()));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name(), "Main left");
    EXPECT_EQ(node->userNote(), "flown from the truss");
    EXPECT_TRUE(node->locked());
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->zRotation(), 0.5);
    EXPECT_EQ(node->pitch(), -0.25);
    EXPECT_DOUBLE_EQ(node->clusterGain(), -6.0);
    EXPECT_TRUE(node->muted());
    EXPECT_DOUBLE_EQ(node->delay(), 12.5);
    // The angles are read as stored, not derived from the matrix, and go to the engine.
    EXPECT_DOUBLE_EQ(node->transform()(0, 0), 1.0);
    // The engine's position must be the matrix's fourth column.
    const math::Vec3 location = node->cluster()->getLocation();
    EXPECT_DOUBLE_EQ(location.x, 4.0);
    EXPECT_DOUBLE_EQ(location.y, -2.0);
    EXPECT_DOUBLE_EQ(location.z, 6.0);
    // The matrix holds no rotation at all, so these two angles can only have come from their own
    // keys.
    EXPECT_DOUBLE_EQ(node->cluster()->getOrientation().getPitch(), -0.25);
    EXPECT_DOUBLE_EQ(node->cluster()->getOrientation().getYaw(), 0.5);

    Node::PropertyMap written;
    node->ToPropertyMap(written);
    // The gain is kept in the engine's own unit; written with every digit, it shows
    // the conversion's last digit, and reading it back changes nothing more.
    Node::PropertyMap expected = ValidMap();
    double gain = 0.0;
    ASSERT_TRUE(Node::DoubleFromText(written.at("ClusterGain"), gain));
    EXPECT_NEAR(gain, -6.0, 1e-12);
    // Taking over the written gain leaves the other nine keys to be compared character by
    // character.
    expected["ClusterGain"] = written.at("ClusterGain");
    EXPECT_EQ(written, expected);
    // The second round starts from the written text and must reproduce it exactly, so repeated
    // saving cannot make values drift.
    auto again = LoudspeakerClusterNode::FromPropertyMap(written);
    ASSERT_TRUE(again);
    Node::PropertyMap rewritten;
    again->ToPropertyMap(rewritten);
    EXPECT_EQ(rewritten, written);
}

// Each required key is removed or spoiled in turn. The result must be no node and one log line
// that names the key.
TEST(LoudspeakerClusterNodeTest, RefusesAMapWithARequiredKeyMissingOrUnreadable)
{
    struct Damage
    {
        std::string key;
        const char* value; // null: the key is removed
    };
    // The value 1e999 looks like a number but overflows a double, so it counts as unreadable, just
    // as words do.
    const Damage cases[] = {{"UserNote", nullptr},     {"Locked", nullptr},       {"Visible", nullptr},
                            {"ZRotation", nullptr},    {"ZRotation", "north"},    {"ClusterDelay", nullptr},
                            {"ClusterDelay", "soon"},  {"ClusterGain", nullptr},  {"ClusterGain", "1e999"},
                            {"Muted", nullptr},        {"Transform", nullptr},    {"Name", nullptr}};
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.key + (damage.value ? std::string(" = ") + damage.value : " missing"));
        const Node::PropertyMap map = Damaged(ValidMap(), damage.key, damage.value);
        LogCapture log;
        EXPECT_EQ(LoudspeakerClusterNode::FromPropertyMap(map), nullptr);
        EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property " + damage.key), 1);
    }

    // Pitch alone is optional.
    for (const char* pitch : {static_cast<const char*>(nullptr), "steep"}) {
        // A null value removes the key and "steep" makes it unreadable. Both must lead to the same
        // result.
        const Node::PropertyMap map = Damaged(ValidMap(), "Pitch", pitch);
        LogCapture log;
        auto node = std::dynamic_pointer_cast<LoudspeakerClusterNode>(LoudspeakerClusterNode::FromPropertyMap(map));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->pitch(), 0.0);
        EXPECT_TRUE(log.lines().empty());
    }
}

// The node's own angles and matrix follow the request without limits, while the cluster gets pitch
// clamped to a quarter turn and yaw to a half turn.
TEST(LoudspeakerClusterNodeTest, AnglesTurnTheTransformAndReachThePlacementClamped)
{
    auto node = NewCluster();
    // Starts away from the origin so that a rotation that also moved the position would be
    // noticed.
    node->setTransform(math::Mat4::Translation(1.0, 2.0, 3.0));
    const math::Mat4 start = node->transform();

    node->setPitch(2.0);
    EXPECT_EQ(node->pitch(), 2.0);
    math::Mat4 expected = HandRotation(0.0, 2.0, 0.0);
    expected(0, 3) = 1.0;
    expected(1, 3) = 2.0;
    expected(2, 3) = 3.0;
    // The matrix is turned by the full 2.0, although the cluster receives only about 1.571.
    ExpectMatrixNear(node->transform(), expected, 1e-12);
    EXPECT_DOUBLE_EQ(node->cluster()->getOrientation().getPitch(), kPi / 2);

    node->setZRotation(4.0);
    EXPECT_EQ(node->zRotation(), 4.0);
    // The yaw is clamped, not wrapped: 4.0 becomes pi, where wrapping would give about -2.283.
    EXPECT_DOUBLE_EQ(node->cluster()->getOrientation().getYaw(), kPi);
    // The pitch of 2.0 is still part of the expected matrix, since changing one angle must keep
    // the other.
    expected = HandRotation(0.0, 2.0, 4.0);
    expected(0, 3) = 1.0;
    expected(1, 3) = 2.0;
    expected(2, 3) = 3.0;
    ExpectMatrixNear(node->transform(), expected, 1e-12);

    node->setZRotation(0.0);
    node->setPitch(0.0);
    // Returning both angles to zero must restore the starting matrix, so no trace of the earlier
    // turns may remain.
    ExpectMatrixNear(node->transform(), start, 1e-12);
    EXPECT_EQ(node->cluster()->getOrientation().getPitch(), 0.0);

    // The position is the image of the origin, homogeneous scale included.
    math::Mat4 scaled = math::Mat4::Translation(1.0, 2.0, 3.0);
    scaled(3, 3) = 2.0;
    node->setTransform(scaled);
    const math::Vec3 location = node->cluster()->getLocation();
    // The position (1, 2, 3) is divided by the scale of 2, giving (0.5, 1, 1.5).
    EXPECT_DOUBLE_EQ(location.x, 0.5);
    EXPECT_DOUBLE_EQ(location.y, 1.0);
    EXPECT_DOUBLE_EQ(location.z, 1.5);
}

// The function takes the old angles, the new angles and a matrix turned by the old ones. The
// result must hold the new rotation alone, at the same position.
TEST(LoudspeakerClusterNodeTest, UpdateRollPitchYawReplacesTheRotationAndKeepsThePosition)
{
    const double roll = 0.3, pitch = -0.7, yaw = 2.1;
    math::Mat4 m = HandRotation(roll, pitch, yaw);
    m(0, 3) = -4.0;
    m(1, 3) = 5.0;
    m(2, 3) = 0.5;

    // These variables go in as the old angles and come back holding the new ones, so copies are
    // passed and the constants stay usable.
    double r = roll, p = pitch, y = yaw;
    const math::Mat4 result = LoudspeakerClusterNode::UpdateRollPitchYaw(r, p, y, -1.0, 0.4, -2.5, m);
    math::Mat4 expected = HandRotation(-1.0, 0.4, -2.5);
    expected(0, 3) = -4.0;
    expected(1, 3) = 5.0;
    expected(2, 3) = 0.5;
    ExpectMatrixNear(result, expected, 1e-12);
    EXPECT_EQ(r, -1.0);
    EXPECT_EQ(p, 0.4);
    EXPECT_EQ(y, -2.5);

    // One variable as old and new angle: all old angles are read first.
    double same = 0.0;
    double zero = 0.0;
    double turn = 0.0;
    const math::Mat4 identity = LoudspeakerClusterNode::UpdateRollPitchYaw(zero, same, turn, zero, same, turn,
                                                                           math::Mat4());
    ExpectMatrixNear(identity, math::Mat4(), 1e-15);

    // A quarter turn of yaw takes x to y.
    double r0 = 0.0, p0 = 0.0, y0 = 0.0;
    const math::Mat4 quarter = LoudspeakerClusterNode::UpdateRollPitchYaw(r0, p0, y0, 0.0, 0.0, kPi / 2, math::Mat4());
    const math::Vec3 x = quarter.TransformPoint(math::Vec3(1, 0, 0));
    EXPECT_NEAR(x.x, 0.0, 1e-15);
    EXPECT_NEAR(x.y, 1.0, 1e-15);
}

// Adds, refuses, removes and re-adds modules, and compares the child list with the cluster after
// each group of steps.
TEST(LoudspeakerClusterNodeTest, ChildrenAreExactlyTheClusterModulesInOrder)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto node = NewCluster();
    auto first = Module();
    auto second = Module();
    node->AddChild(first);
    node->AddChild(second);
    ASSERT_EQ(node->children().size(), 2u);
    EXPECT_EQ(node->cluster()->getNumComponents(), 2u);
    // Pointers are compared: the cluster works on the very definition the node holds, not on a
    // copy.
    EXPECT_EQ(Impl(*node).getFirst(), first->definition());
    EXPECT_EQ(Impl(*node).getLast(), second->definition());

    // Only loudspeaker modules the cluster can mount are taken.
    node->AddChild(std::make_shared<QuadNode>("Floor", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0),
                                              math::Vec3(1, 1, 0), math::Vec3(0, 1, 0), QColor(), 1.2, 0.0));
    node->AddChild(std::make_shared<PhysicalNode>());
    // This is a loudspeaker module too, but one this cluster cannot mount, so the node's type
    // alone does not decide.
    node->AddChild(Module("PS8"));
    node->AddChild(nullptr);
    EXPECT_EQ(node->children().size(), 2u);
    EXPECT_EQ(node->cluster()->getNumComponents(), 2u);

    // Three modules at most.
    node->AddChild(Module());
    auto fourth = Module();
    node->AddChild(fourth);
    EXPECT_EQ(node->children().size(), 3u);
    EXPECT_EQ(node->cluster()->getNumComponents(), 3u);
    // A refused module must not be left half attached, so it has no parent.
    EXPECT_EQ(fourth->parent(), nullptr);

    node->RemoveChildAt(0);
    // An index past the end or below zero is ignored.
    node->RemoveChildAt(5);
    node->RemoveChildAt(-1);
    ASSERT_EQ(node->children().size(), 2u);
    EXPECT_EQ(node->cluster()->getNumComponents(), 2u);
    EXPECT_EQ(node->children()[0], second);
    // The removal reached the cluster as well: its first module is now the former second one.
    EXPECT_EQ(Impl(*node).getFirst(), second->definition());

    // A removed module can come back; adding a present one again changes nothing.
    node->AddChild(first);
    node->AddChild(second);
    // The returning module goes to the end, giving second, third, first. Adding the second again
    // does not move it, otherwise it would now be last.
    ASSERT_EQ(node->children().size(), 3u);
    EXPECT_EQ(node->cluster()->getNumComponents(), 3u);
    EXPECT_EQ(node->children()[2], first);
    EXPECT_EQ(Impl(*node).getLast(), first->definition());
}

// A module belongs to one array at a time. Adding it elsewhere takes it out of the old parent's
// child list and out of the old cluster.
TEST(LoudspeakerClusterNodeTest, AModuleMovedToAnotherArrayLeavesItsOldCluster)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto from = NewCluster(2);
    auto to = NewCluster(1);
    // Children are held as general nodes, so the cast is needed to reach definition.
    auto moved = std::dynamic_pointer_cast<LoudspeakerNode>(from->children()[1]);
    to->AddChild(moved);
    EXPECT_EQ(moved->parent(), to);
    EXPECT_EQ(from->children().size(), 1u);
    EXPECT_EQ(from->cluster()->getNumComponents(), 1u);
    EXPECT_EQ(to->children().size(), 2u);
    EXPECT_EQ(to->cluster()->getNumComponents(), 2u);
    EXPECT_EQ(Impl(*to).getLast(), moved->definition());

    // A full array refuses it, and it stays where it was.
    auto full = NewCluster(3);
    // The refusal has to come before the module is detached from its present parent, or it would
    // end up in no array.
    full->AddChild(moved);
    EXPECT_EQ(moved->parent(), to);
    EXPECT_EQ(to->cluster()->getNumComponents(), 2u);
    EXPECT_EQ(full->cluster()->getNumComponents(), 3u);
}

TEST(LoudspeakerClusterNodeTest, GainDelayAndMuteLiveInTheClusterWithItsLimits)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto node = NewCluster(1);
    node->setDelay(-5.0);
    // A negative delay is raised to zero.
    EXPECT_EQ(node->delay(), 0.0);
    node->setDelay(20.0);
    EXPECT_DOUBLE_EQ(node->delay(), 20.0);
    node->setMuted(true);
    EXPECT_TRUE(node->cluster()->getMute());
    node->setClusterGain(-200.0);
    // Gain has a floor of -60, so -200 ends there.
    EXPECT_DOUBLE_EQ(node->clusterGain(), -60.0);

    // Leaves room below the maximum. Without headroom, setMaxGain would have nothing to change and
    // the check would prove nothing.
    node->setClusterGain(-6.0);
    const double headroom = node->maxHeadroom();
    ASSERT_GT(headroom, 0.0);
    node->setMaxGain();
    // Setting the maximum uses up the headroom exactly: had it been 10, the gain would go from -6
    // to 4.
    EXPECT_NEAR(node->clusterGain(), -6.0 + headroom, 1e-9);
    EXPECT_NEAR(node->maxHeadroom(), 0.0, 1e-9);

    // The bill of materials is the cluster's, as a copy.
    EXPECT_EQ(node->getBOM().getNumItems(), node->cluster()->getBOM().getNumItems());
    // Rules out that the equality above holds merely because both lists are empty.
    EXPECT_GT(node->getBOM().getNumItems(), 0u);
}

// Sets finite values first, then tries to overwrite each with NaN or infinity and expects the
// finite ones to remain.
TEST(LoudspeakerClusterNodeTest, NonFiniteNumbersNeverReachTheProjectFile)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto node = NewCluster(1);
    node->setPitch(0.25);
    node->setZRotation(-1.0);
    node->setClusterGain(-3.0);
    node->setDelay(4.0);
    const math::Mat4 before = node->transform();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    node->setPitch(nan);
    node->setZRotation(inf);
    node->setClusterGain(nan);
    node->setDelay(inf);
    math::Mat4 broken = before;
    // One bad entry is enough for the whole matrix to be refused.
    broken(0, 3) = nan;
    node->setTransform(broken);

    EXPECT_EQ(node->pitch(), 0.25);
    EXPECT_EQ(node->zRotation(), -1.0);
    EXPECT_DOUBLE_EQ(node->clusterGain(), -3.0);
    EXPECT_DOUBLE_EQ(node->delay(), 4.0);
    // The tolerance is zero because the old matrix must be kept as it was, not recomputed.
    ExpectMatrixNear(node->transform(), before, 0.0);

    Node::PropertyMap map;
    node->ToPropertyMap(map);
    // Searches the saved text of each value, so a name or note containing "nan" or "inf" would
    // fail here too.
    for (const auto& entry : map) {
        EXPECT_EQ(entry.second.find("nan"), std::string::npos) << entry.first;
        EXPECT_EQ(entry.second.find("inf"), std::string::npos) << entry.first;
    }
}
