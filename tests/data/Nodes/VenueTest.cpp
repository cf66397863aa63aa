/*
 * Tests the tree of nodes under a venue's root as a whole. ForwardTransform chains the transforms
 * from the root down to a node, HitTest gathers the hits along a ray sorted by distance, and
 * IsOccluded tells whether something stands between two points. Planes with a transform of their
 * own serve as surfaces; they count their hit tests and can be told to throw. Several tests change
 * a transform or the tree and ask again, so the answers have to follow the current state.
 */
#include "NodesTestSupport.h"

#include "src/data/Nodes/Venue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;
using orvale::nodes_test::PlaneNode;

namespace {

// The name is what HitNames later reports, so each plane in a test gets its own.
std::shared_ptr<PlaneNode> MakePlane(const std::string& name, const math::Mat4& transform)
{
    auto plane = std::make_shared<PlaneNode>();
    plane->setName(name);
    plane->setTransform(transform);
    return plane;
}

// Keeps the order of the hits, so one comparison checks both which nodes were hit and how they are
// sorted. A hit without a node is shown as <null> instead of being dereferenced.
std::vector<std::string> HitNames(const std::vector<std::shared_ptr<HitPoint>>& hits)
{
    std::vector<std::string> names;
    for (const auto& hit : hits)
        names.push_back(hit->node ? hit->node->name() : "<null>");
    return names;
}

using Strings = std::vector<std::string>;

// The ray along +z from the origin.
const math::Ray kUp({0, 0, 0}, {0, 0, 1});

} // namespace

TEST(VenueTest, RootIsAPlainNamedNode)
{
    Venue venue;
    ASSERT_TRUE(venue.root());
    EXPECT_EQ(venue.root()->name(), "Venue root");
    EXPECT_EQ(venue.root()->TypeName(), "Node");
    // The path includes the node itself, so it has length 1 for the root.
    EXPECT_EQ(venue.root()->PathToRoot().size(), 1u);
    EXPECT_EQ(venue.ForwardTransform(venue.root()), math::Mat4());
    // A null node gives the identity rather than an error.
    EXPECT_EQ(venue.ForwardTransform(nullptr), math::Mat4());
    EXPECT_TRUE(venue.HitTest(kUp).empty());
    EXPECT_FALSE(venue.IsOccluded({0, 0, 0}, {0, 0, 10}));
}

TEST(VenueTest, ForwardTransformChainsPhysicalNodesDownFromTheRoot)
{
    Venue venue;
    auto p = std::make_shared<PhysicalNode>();
    // A plain node has no transform. It must pass its parent's on unchanged to its children.
    auto group = std::make_shared<Node>();
    auto c = std::make_shared<PhysicalNode>();
    p->setTransform(math::Mat4::Translation(10, 0, 0));
    // A quarter turn about z: (1, 0, 0) -> (0, 1, 0).
    c->setTransform(math::Mat4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    venue.root()->AddChild(p);
    p->AddChild(group);
    group->AddChild(c);

    EXPECT_EQ(venue.ForwardTransform(p), math::Mat4::Translation(10, 0, 0));
    EXPECT_EQ(venue.ForwardTransform(group), math::Mat4::Translation(10, 0, 0));
    // C's own transform acts first: (1, 0, 0) turns to (0, 1, 0), then moves to (10, 1, 0).
    EXPECT_EQ(venue.ForwardTransform(c).TransformPoint({1, 0, 0}), math::Vec3(10, 1, 0));
    // This point lies on the axis of the turn, so only the parent's move by 10 shows.
    EXPECT_EQ(venue.ForwardTransform(c).TransformPoint({0, 0, 2}), math::Vec3(10, 0, 2));
}

TEST(VenueTest, HitsComeNearestFirstWithWorldAndLocalPoints)
{
    Venue venue;
    venue.root()->AddChild(std::make_shared<PhysicalNode>()); // never hit
    // The farther plane is added first, so the expected order can only come from sorting.
    auto far = MakePlane("far", math::Mat4::Translation(0, 0, 3));
    auto near = MakePlane("near", math::Mat4::Translation(0, 0, 1));
    venue.root()->AddChild(far);
    venue.root()->AddChild(near);
    EXPECT_EQ(HitNames(venue.HitTest(kUp)), (Strings{"near", "far"}));

    // A plane below a moved parent: parent at z = 5 shifted 0.5 in x, plane 2 above it.
    auto parent = std::make_shared<PhysicalNode>();
    parent->setTransform(math::Mat4::Translation(0.5, 0, 5));
    auto nested = MakePlane("nested", math::Mat4::Translation(0, 0, 2));
    parent->AddChild(nested);
    venue.root()->AddChild(parent);

    const auto hits = venue.HitTest(kUp);
    // An assertion, because the lines below index the third hit.
    ASSERT_EQ(HitNames(hits), (Strings{"near", "far", "nested"}));
    // The parent's 5 plus the plane's 2.
    EXPECT_DOUBLE_EQ(hits[2]->t, 7.0);
    EXPECT_EQ(hits[2]->point, math::Vec3(0, 0, 7));
    // The plane sits at x = 0.5, so the ray at x = 0 meets it at -0.5 in its own frame.
    EXPECT_EQ(hits[2]->localPoint, math::Vec3(-0.5, 0, 0));
    EXPECT_EQ(hits[2]->node, nested);

    // A ray that passes beside every plane hits nothing.
    EXPECT_TRUE(venue.HitTest(math::Ray({5, 5, 0}, {0, 0, 1})).empty());
}

TEST(VenueTest, NodesThatCannotAnswerAreSkippedWithoutAnException)
{
    Venue venue;
    // Scaling z by 0 leaves no inverse, so the ray cannot be taken into this node's frame or into
    // those below it.
    auto broken = MakePlane("singular", math::Mat4::Scale(1, 1, 0));
    auto below = MakePlane("below singular", math::Mat4::Translation(0, 0, 1));
    broken->AddChild(below);
    auto throwing = MakePlane("throwing", math::Mat4::Translation(0, 0, 2));
    throwing->throwOnHitTest = true;
    auto belowThrowing = MakePlane("below throwing", math::Mat4::Translation(0, 0, 2));
    throwing->AddChild(belowThrowing);
    auto good = MakePlane("good", math::Mat4::Translation(0, 0, 6));
    venue.root()->AddChild(broken);
    venue.root()->AddChild(throwing);
    venue.root()->AddChild(good);

    std::vector<std::shared_ptr<HitPoint>> hits;
    ASSERT_NO_THROW(hits = venue.HitTest(kUp));
    // A node that throws loses only its own hit, and its children are still asked. Below a
    // singular transform the whole branch drops out.
    EXPECT_EQ(HitNames(hits), (Strings{"below throwing", "good"}));
    // The child was not even asked.
    EXPECT_EQ(below->hitTests, 0);
    EXPECT_EQ(throwing->hitTests, 1);
    // The planes at z = 4 and z = 6 still block the path.
    ASSERT_NO_THROW(EXPECT_TRUE(venue.IsOccluded({0, 0, 0}, {0, 0, 10})));

    // Once its transform is usable again the node takes part.
    broken->setTransform(math::Mat4());
    // The ray starts at z = -1 so that the plane at z = 0 lies ahead of it. The distances are 1,
    // 2, 5 and 7.
    EXPECT_EQ(HitNames(venue.HitTest(math::Ray({0, 0, -1}, {0, 0, 1}))),
              (Strings{"singular", "below singular", "below throwing", "good"}));
}

TEST(VenueTest, OcclusionNeedsASurfaceMoreThanOneCentimetreBeforeTheTarget)
{
    Venue venue;
    auto wall = MakePlane("wall", math::Mat4::Translation(0, 0, 5));
    venue.root()->AddChild(wall);
    const math::Vec3 from(0, 0, 0);
    const math::Vec3 to(0, 0, 10);

    EXPECT_TRUE(venue.IsOccluded(from, to));
    // 9.995 m: within a centimetre of the target.
    wall->setTransform(math::Mat4::Translation(0, 0, 9.995));
    EXPECT_FALSE(venue.IsOccluded(from, to));
    // The limit lies at 10 - 0.01 = 9.99, so 9.98 blocks and the 9.995 above does not.
    wall->setTransform(math::Mat4::Translation(0, 0, 9.98));
    EXPECT_TRUE(venue.IsOccluded(from, to));
    // Beyond the target, behind the source, or moved aside.
    wall->setTransform(math::Mat4::Translation(0, 0, 12));
    EXPECT_FALSE(venue.IsOccluded(from, to));
    wall->setTransform(math::Mat4::Translation(0, 0, -1));
    EXPECT_FALSE(venue.IsOccluded(from, to));
    wall->setTransform(math::Mat4::Translation(3, 0, 5));
    EXPECT_FALSE(venue.IsOccluded(from, to));

    // Two equal points: no hit test at all.
    wall->setTransform(math::Mat4::Translation(0, 0, 5));
    const int before = wall->hitTests;
    EXPECT_FALSE(venue.IsOccluded(from, from));
    // Points 1e-9 apart are treated as equal, since they give no usable direction for a ray.
    EXPECT_FALSE(venue.IsOccluded(to, to + math::Vec3(1e-9, 0, 0)));
    // The unchanged count shows that the answer came without asking the wall, which stands at z =
    // 5.
    EXPECT_EQ(wall->hitTests, before);

    // Removing the surface from the tree unblocks the path.
    EXPECT_TRUE(venue.IsOccluded(from, to));
    // The test still holds the wall, so it is leaving the tree, not being destroyed, that clears
    // the path.
    venue.root()->RemoveChildById(wall->id());
    EXPECT_FALSE(venue.IsOccluded(from, to));
}
