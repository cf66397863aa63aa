#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/ItemPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace orvale;
using Operation = ItemPlacement::Operation;

namespace {

std::shared_ptr<QuadNode> Surface(const math::Vec3& at = math::Vec3())
{
    auto quad = std::make_shared<QuadNode>("q", math::Vec3(0, 5, 0), math::Vec3(15, 5, 0), math::Vec3(15, -5, 0),
                                           math::Vec3(0, -5, 0), QColor(Qt::red), 1.0, 0.0);
    quad->setTransform(math::Mat4::Translation(at));
    return quad;
}

std::shared_ptr<PhysicalNode> Item(const math::Vec3& at = math::Vec3())
{
    auto node = std::make_shared<PhysicalNode>();
    node->setTransform(math::Mat4::Translation(at));
    return node;
}

math::Vec3 At(const std::shared_ptr<PhysicalNode>& node)
{
    return ItemPlacement::CurrentPosition(node);
}

const math::BBox kWide(-100, -100, -10, 100, 100, 10);

TEST(ItemPlacementTest, DefaultSizesSpacingsAndOffsetsByClassAndUnits)
{
    struct Case
    {
        std::shared_ptr<Node> node;
        bool metric;
        math::Vec3 size, spacing, offset;
    };
    // Imperial: 50 ft x 35 ft surfaces, a fifth of that apart, 3 ft in.
    const Case cases[] = {
        {Surface(), true, {15, 10, 0}, {3, 2, 0}, {1, 0, 0}},
        {Surface(), false, {15.24, 10.668, 0}, {3.048, 2.1336, 0}, {0.9144, 0, 0}},
        {Item(), true, {3, 3, 0}, {1.5, 1.5, 0}, {0, 0, 0}},
        {nullptr, false, {3, 3, 0}, {1.5, 1.5, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        math::Vec3 size, spacing, offset;
        ItemPlacement::GetDefaultSizingAndSpacing(c.node, c.metric, size, spacing, offset);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(spacing, c.spacing);
        EXPECT_EQ(offset, c.offset);
    }
}

TEST(ItemPlacementTest, NewSurfacesStepOneSpacingFromTheLastOne)
{
    ItemPlacement placement;
    auto first = Surface({7, 7, 4});
    placement.Place(first, true, kWide, Operation::NewItem, false);
    EXPECT_EQ(At(first), math::Vec3(1.0, 0.0, 0.0)); // the class offset, at its height
    auto second = Surface();
    placement.Place(second, true, kWide, Operation::NewItem, false);
    EXPECT_EQ(At(second), math::Vec3(4.0, 2.0, 0.0));
    // 1 mm beside an occupied point is free.
    auto third = Surface();
    placement.GetItems(third).AddPoint(math::Vec3(4.0, 2.0, 0.0), nullptr);
    EXPECT_FALSE(placement.GetItems(third).PointExists(math::Vec3(4.001, 2.0, 0.0)));
    // Surfaces and other items never block each other.
    auto item = Item({9, 9, 9});
    placement.Place(item, true, kWide, Operation::NewItem, false);
    EXPECT_EQ(At(item), math::Vec3(0.0, 0.0, 0.0));
}

TEST(ItemPlacementTest, PasteKeepsHeightsAndMovesTheGroupTogether)
{
    ItemPlacement placement;
    auto placed = Surface({1, 0, 0});
    placement.Add(placed);
    auto a = Surface({1, 0, 2});
    auto b = Surface({3, 1, 5});
    auto c = Surface({0, -2, 5});
    placement.Place({nullptr, a, b, c}, true, kWide, Operation::PasteCopy, true);
    EXPECT_EQ(At(a), math::Vec3(4.0, 2.0, 2.0));
    EXPECT_EQ(At(b), math::Vec3(6.0, 3.0, 5.0));
    EXPECT_EQ(At(c), math::Vec3(3.0, 0.0, 5.0));
    EXPECT_EQ(placement.GetItems(a).entries().size(), 4u);
    EXPECT_EQ(placement.GetItems(a).entries().front().node, a);

    // With clampToView a start outside the view goes to the view's centre first.
    ItemPlacement other;
    auto far = Surface({0, 0, 1});
    other.GetItems(far).AddPoint(math::Vec3(500, 500, 0), nullptr);
    other.Place(far, true, math::BBox(10, 20, 0, 30, 40, 0), Operation::PasteCut, true);
    EXPECT_EQ(At(far), math::Vec3(20.0, 30.0, 1.0));
}

// Many items in a small view wrap around inside it; in a view of no size every one
// lands on its centre (never on a position that is not a number), and a search that
// finds nothing free stops after its last step.
TEST(ItemPlacementTest, ManyItemsInASmallAndInAZeroSizeView)
{
    const math::BBox small(-4.5, -3.0, 0, 4.5, 3.0, 0);
    ItemPlacement placement;
    std::set<std::pair<double, double>> seen;
    for (int i = 0; i < 12; ++i) {
        auto node = Surface();
        placement.Place(node, true, small, Operation::NewItem, true);
        const math::Vec3 p = At(node);
        ASSERT_TRUE(p.IsFinite());
        EXPECT_TRUE(ItemPlacement::IsPointInView(p, small) || i == 0) << i;
        seen.insert({p.x, p.y});
    }
    EXPECT_GT(seen.size(), 1u);

    const math::BBox zero(2, 3, 0, 2, 3, 0);
    ItemPlacement crowded;
    for (int i = 0; i < 4; ++i) {
        auto node = Surface({5, 5, 0});
        crowded.Place(node, true, zero, Operation::PasteCopy, true);
        EXPECT_EQ(At(node), math::Vec3(2.0, 3.0, 0.0)) << i;
    }
    EXPECT_EQ(crowded.GetItems(Surface()).entries().size(), 4u);

    // A view box that is not a number has no centre to go to.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const math::BBox endless(nan, nan, 0, nan, nan, 0);
    ItemPlacement open;
    for (int i = 0; i < 3; ++i) {
        auto node = Surface({5, 5, 0});
        open.Place(node, true, endless, Operation::PasteCopy, true);
        EXPECT_TRUE(At(node).IsFinite()) << i;
    }
}

TEST(ItemPlacementTest, AddRemoveAndTheLastPosition)
{
    ItemPlacement placement;
    auto node = Surface({1, 2, 3});
    placement.Remove(node); // no entry: only an empty list
    EXPECT_TRUE(placement.GetItems(node).empty());
    placement.Add(node);
    node->setTransform(math::Mat4::Translation(math::Vec3(5, 6, 7)));
    placement.Add(node);
    ASSERT_EQ(placement.GetItems(node).entries().size(), 1u);
    node->setTransform(math::Mat4::Translation(math::Vec3(8, 9, 10)));
    EXPECT_EQ(placement.GetItems(node).LastAddedPosition(), math::Vec3(8, 9, 10));
    placement.Remove(node);
    EXPECT_TRUE(placement.GetItems(node).empty());
    placement.Add(nullptr);
    placement.clear();
    EXPECT_TRUE(placement.empty());
}

} // namespace
