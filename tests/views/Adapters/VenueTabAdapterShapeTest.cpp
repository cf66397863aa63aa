// The venue adapter's shape rules and geometry changes: a table of corner moves with
// the corners they end at (pair rules, crossing, size and world limits), turns within
// the world limits, node and view kept together, one command per change and undo back
// to the start, and the engine's occlusion test following every change.

#include "VenueTabAdapterTestSupport.h"

#include "acoustics/core/Surfaces.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvale;
using namespace orvale::venue_test;
using GroupPos = ModelAdapter::GroupPos;
using V = math::Vec3;

namespace {

constexpr double kPi = 3.14159265358979323846;

class VenueTabAdapterShapeTest : public VenueTabFixture
{
protected:
    std::shared_ptr<QuadNode> AddFloor(const V& at = V()) { return Add(MakeFloor("Floor", at), false); }

    void ExpectCorners(const QuadNode& node, const std::array<V, 4>& expected)
    {
        const std::array<V, 4> nodeCorners = WorldCorners(node);
        const std::array<V, 4> entityCorners = WorldCorners(*entity);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(Near(nodeCorners[i], expected[i], 1e-7)) << "node p" << i + 1;
            EXPECT_TRUE(Near(entityCorners[i], expected[i], 1e-7)) << "entity p" << i + 1;
        }
        // The front midpoint stays on the vertical axis of the frame, the turn pivot.
        const V mid = (node.p1() + node.p4()) * 0.5;
        EXPECT_NEAR(mid.x, 0.0, 1e-9);
        EXPECT_NEAR(mid.y, 0.0, 1e-9);
    }
};

struct ShapeCase
{
    const char* what;
    V start;    // where the floor is placed
    V position; // world offset
    std::array<V, 4> offsets;
    bool symmetric;
    std::array<V, 4> expected; // world corners afterwards, relative to start
};

const std::array<V, 4> kFloor = {V(0, 5, 0), V(10, 5, 0), V(10, -5, 0), V(0, -5, 0)};

// The floor, corner i moved by the given world delta.
std::array<V, 4> Floor(std::initializer_list<std::pair<int, V>> moved)
{
    std::array<V, 4> corners = kFloor;
    for (const auto& [i, delta] : moved)
        corners[static_cast<std::size_t>(i)] += delta;
    return corners;
}

const V Z;

} // namespace

TEST_F(VenueTabAdapterShapeTest, CornerMovesEndWhereTheShapeRulesAllow)
{
    const ShapeCase cases[] = {
        // Pair rules.
        {"front corner in depth takes the front edge", V(), V(), {V(2, 0, 0), Z, Z, Z}, false,
         Floor({{0, V(2, 0, 0)}, {3, V(2, 0, 0)}})},
        {"back corner in depth takes the back edge", V(), V(), {Z, V(3, 0, 0), Z, Z}, false,
         Floor({{1, V(3, 0, 0)}, {2, V(3, 0, 0)}})},
        {"front edge stays level", V(), V(), {V(0, 0, 1), Z, Z, Z}, false, Floor({{0, V(0, 0, 1)}, {3, V(0, 0, 1)}})},
        {"back edge stays level", V(), V(), {Z, Z, V(0, 0, 2), Z}, false, Floor({{1, V(0, 0, 2)}, {2, V(0, 0, 2)}})},
        {"corner across moves alone", V(), V(), {V(0, 2, 0), Z, Z, Z}, false, Floor({{0, V(0, 2, 0)}})},
        {"symmetric front widens about its middle", V(), V(), {V(0, 1, 0), Z, Z, Z}, true,
         Floor({{0, V(0, 1, 0)}, {3, V(0, -1, 0)}})},
        {"symmetric back narrows about its middle", V(), V(), {Z, V(0, -1, 0), Z, Z}, true,
         Floor({{1, V(0, -1, 0)}, {2, V(0, 1, 0)}})},
        {"symmetric depth move moves the other edge the other way", V(), V(), {V(1, 0, 0), Z, Z, Z}, true,
         Floor({{0, V(1, 0, 0)}, {3, V(1, 0, 0)}, {1, V(-1, 0, 0)}, {2, V(-1, 0, 0)}})},
        {"partner with its own offset is left alone", V(), V(), {V(1, 0, 0), Z, Z, V(0.5, 0, 0)}, false,
         Floor({{0, V(1, 0, 0)}, {3, V(0.5, 0, 0)}})},
        // No crossing.
        {"front stops at the back", V(), V(), {V(15, 0, 0), Z, Z, Z}, false,
         Floor({{0, V(10, 0, 0)}, {3, V(10, 0, 0)}})},
        {"back stops at the front", V(), V(), {Z, V(-12, 0, 0), Z, Z}, false,
         Floor({{1, V(-10, 0, 0)}, {2, V(-10, 0, 0)}})},
        {"p4 across past p1 stops at p1", V(), V(), {Z, Z, Z, V(0, 12, 0)}, false, Floor({{3, V(0, 10, 0)}})},
        {"p1 across past p4, symmetric: both meet in the middle", V(), V(), {V(0, -12, 0), Z, Z, Z}, true,
         Floor({{0, V(0, -5, 0)}, {3, V(0, 5, 0)}})},
        {"p3 across past p2 stops at p2", V(), V(), {Z, Z, V(0, 12, 0), Z}, false, Floor({{2, V(0, 10, 0)}})},
        // Size limits.
        {"depth of 300.01 m is accepted", V(), V(), {Z, V(290.01, 0, 0), Z, Z}, false,
         Floor({{1, V(290.01, 0, 0)}, {2, V(290.01, 0, 0)}})},
        {"depth of 300.02 m is refused", V(), V(), {Z, V(290.02, 0, 0), Z, Z}, false, kFloor},
        {"width of 300.02 m is refused", V(), V(), {V(0, 290.02, 0), Z, Z, Z}, false, kFloor},
        {"width of 300.01 m is accepted", V(), V(), {V(0, 290.01, 0), Z, Z, Z}, false,
         Floor({{0, V(0, 290.01, 0)}})},
        {"height of 100.02 m is refused", V(), V(), {Z, V(0, 0, 100.02), Z, Z}, false, kFloor},
        {"height of 100.01 m is accepted", V(), V(), {Z, V(0, 0, 100.01), Z, Z}, false,
         Floor({{1, V(0, 0, 100.01)}, {2, V(0, 0, 100.01)}})},
        // World limits (+-1000 m on every axis).
        {"move to 999.99 m is accepted", V(), V(989.99, 0, 0), {Z, Z, Z, Z}, false,
         Floor({{0, V(989.99, 0, 0)}, {1, V(989.99, 0, 0)}, {2, V(989.99, 0, 0)}, {3, V(989.99, 0, 0)}})},
        {"move beyond 1000 m is refused", V(), V(990.01, 0, 0), {Z, Z, Z, Z}, false, kFloor},
        {"back edge raised beyond 1000 m is refused", V(0, 0, 950), V(), {Z, V(0, 0, 60), Z, Z}, false, kFloor},
        {"surface reaching out may come back", V(995, 0, 0), V(-1, 0, 0), {Z, Z, Z, Z}, false,
         Floor({{0, V(-1, 0, 0)}, {1, V(-1, 0, 0)}, {2, V(-1, 0, 0)}, {3, V(-1, 0, 0)}})},
        {"surface reaching out may not go farther", V(995, 0, 0), V(1, 0, 0), {Z, Z, Z, Z}, false, kFloor},
    };

    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        tab->adapter->Clean(true);
        stack()->clear();
        const std::shared_ptr<QuadNode> node = AddFloor(c.start);
        ASSERT_TRUE(entity);
        std::array<V, 4> expected = c.expected;
        std::array<V, 4> before = kFloor;
        for (std::size_t i = 0; i < 4; ++i) {
            expected[i] += c.start;
            before[i] += c.start;
        }
        const bool refused = c.expected[0] == kFloor[0] && c.expected[1] == kFloor[1] &&
                             c.expected[2] == kFloor[2] && c.expected[3] == kFloor[3];

        tab->adapter->ModifyQuadPoints(node, c.position, c.offsets[0], c.offsets[1], c.offsets[2], c.offsets[3], true,
                                       true, c.symmetric, GroupPos::Single);
        ExpectCorners(*node, expected);
        ASSERT_EQ(stack()->count(), refused ? 0 : 1);
        if (refused)
            continue;
        EXPECT_EQ(stack()->text(0), "Move points Floor");
        stack()->undo();
        ExpectCorners(*node, before);
        stack()->redo();
        ExpectCorners(*node, expected);
    }
}

TEST_F(VenueTabAdapterShapeTest, APreviewChangesTheViewOnlyAndALockedSurfaceIsNotChanged)
{
    const std::shared_ptr<QuadNode> node = AddFloor();
    tab->adapter->ModifyQuadPoints(node, V(1, 2, 0), Z, Z, Z, Z, false, false, true, GroupPos::Single);
    EXPECT_TRUE(Near(WorldCorners(*entity)[0], V(1, 7, 0)));
    EXPECT_TRUE(Near(WorldCorners(*node)[0], V(0, 5, 0)));
    EXPECT_EQ(stack()->count(), 0);
    tab->adapter->ModifyQuadPoints(node, V(-1, -2, 0), Z, Z, Z, Z, false, false, true, GroupPos::Single);

    node->setLocked(true);
    entity->setLocked(true);
    tab->adapter->ModifyQuadPoints(node, V(1, 0, 0), Z, Z, Z, Z, true, true, true, GroupPos::Single);
    tab->adapter->ModifyQuadPoints(node, V(1, 0, 0), Z, Z, Z, Z, false, true, true, GroupPos::Single);
    tab->adapter->ModifyQuadRotation(node, 0.5, true, true);
    ExpectCorners(*node, kFloor);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(VenueTabAdapterShapeTest, TurnsStayWithinTheWorldAndUndoInOneStep)
{
    // A floor 3 m inside the world's edge across: turned so that its depth runs along
    // +y it would reach 5 m beyond.
    const std::shared_ptr<QuadNode> node = AddFloor(V(0, 992, 0));
    tab->adapter->ModifyQuadRotation(node, kPi / 2, true, true);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_DOUBLE_EQ(node->rotation(), 0.0);
    EXPECT_DOUBLE_EQ(entity->rotation(), 0.0);

    tab->adapter->ModifyQuadRotation(node, -kPi / 2, true, true);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Rotate Floor");
    EXPECT_NEAR(node->rotation(), -kPi / 2, 1e-12);
    EXPECT_NEAR(entity->rotation(), -kPi / 2, 1e-12);
    // Turned about the front midpoint (0, 992, 0): the depth now runs along -y.
    ExpectCorners(*node, {V(5, 992, 0), V(5, 982, 0), V(-5, 982, 0), V(-5, 992, 0)});
    stack()->undo();
    ExpectCorners(*node, {V(0, 997, 0), V(10, 997, 0), V(10, 987, 0), V(0, 987, 0)});
    EXPECT_NEAR(node->rotation(), 0.0, 1e-12);

    // An angle that is zero by the tolerant comparison does nothing.
    tab->adapter->ModifyQuadRotation(node, 1e-16, true, true);
    EXPECT_EQ(stack()->index(), 0);
}

TEST_F(VenueTabAdapterShapeTest, ASurfaceReadWithItsFrontMidpointOffTheFrameAxisTurnsAsDrawn)
{
    // A surface from a file whose front edge does not pass through its frame origin.
    auto node = std::make_shared<QuadNode>("Balcony", V(3, 7, 0), V(8, 7, 0), V(8, 1, 0), V(3, 1, 0),
                                           QColor("#336699"), 1.2, 0.0);
    tab->adapter->AddNode(node, false, true, false, GroupPos::Single);
    entity = std::dynamic_pointer_cast<view::QuadEntity>(tab->adapter->FirstEntity(node->id()));
    ASSERT_TRUE(entity);
    tab->adapter->ModifyQuadRotation(node, kPi / 2, true, true);
    // About the front midpoint (3, 4, 0): p1 (3, 7) goes to (0, 4), p2 (8, 7) to (0, 9).
    const std::array<V, 4> expected = {V(0, 4, 0), V(0, 9, 0), V(6, 9, 0), V(6, 4, 0)};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(WorldCorners(*entity)[i], expected[i], 1e-9)) << i;
        EXPECT_TRUE(Near(WorldCorners(*node)[i], expected[i], 1e-9)) << i;
    }
    stack()->undo();
    EXPECT_TRUE(Near(WorldCorners(*node)[0], V(3, 7, 0)));
    EXPECT_TRUE(Near(WorldCorners(*node)[2], V(8, 1, 0)));
}

TEST_F(VenueTabAdapterShapeTest, ChangesOfAGroupFireEntitiesChangedOnceEachWay)
{
    const std::shared_ptr<QuadNode> a = AddFloor();
    const std::shared_ptr<QuadNode> b = AddFloor(V(0, 20, 0));
    QSignalSpy changed(tab->adapter, &ModelAdapter::entitiesChanged);
    CommandProcessor::Instance()->StartUndoGroup("Move selected");
    tab->adapter->ModifyQuadPoints(a, V(1, 0, 0), Z, Z, Z, Z, true, true, true, GroupPos::First);
    tab->adapter->ModifyQuadPoints(b, V(1, 0, 0), Z, Z, Z, Z, true, true, true, GroupPos::Last);
    CommandProcessor::Instance()->EndUndoGroup();
    EXPECT_EQ(changed.count(), 1);
    stack()->undo();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(Near(WorldCorners(*a)[0], V(0, 5, 0)));
    EXPECT_TRUE(Near(WorldCorners(*b)[0], V(0, 25, 0)));
}

TEST_F(VenueTabAdapterShapeTest, NudgingWithTheLastSelectedSurfaceLockedTellsTheOtherTab)
{
    const std::shared_ptr<QuadNode> a = AddFloor();
    const std::shared_ptr<QuadNode> b = AddFloor(V(0, 20, 0));
    tab->adapter->ChangeEntitySelection(
        true, {tab->adapter->FirstEntity(a->id()), tab->adapter->FirstEntity(b->id())}, true, false);
    // B, the last of the selection, is locked from its row after it was selected.
    b->setLocked(true);
    tab->adapter->FirstEntity(b->id())->setLocked(true);
    QSignalSpy changed(tab->adapter, &ModelAdapter::entitiesChanged);

    tab->adapter->NudgeSelectedEntities(0, false);
    EXPECT_TRUE(Near(WorldCorners(*a)[0], V(1, 5, 0)));
    EXPECT_TRUE(Near(WorldCorners(*b)[0], V(0, 25, 0)));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Move points Floor"); // one surface moves: no group
    stack()->undo();
    EXPECT_EQ(changed.count(), 2);

    // Only locked surfaces selected: nothing moves, no step, the redo history stays.
    a->setLocked(true);
    tab->adapter->FirstEntity(a->id())->setLocked(true);
    tab->adapter->NudgeSelectedEntities(0, false);
    EXPECT_EQ(stack()->count(), 1);
    ASSERT_TRUE(stack()->canRedo());
    EXPECT_EQ(changed.count(), 2);
}

// Two floors, one in the open and one whose back edge lies 0.3 m inside the world's edge,
// moved 1 m to the right together: only the first moves, wherever the held one stands
// in the selection, and the other tab hears of it on do, undo and redo. A drag moves
// each surface back and forward by as far as it really went, so the held one's node
// is not pushed out of the world.
TEST_F(VenueTabAdapterShapeTest, ASurfaceTheWorldHoldsBackTakesNoPlaceInAMoveOfSeveral)
{
    using Grip = std::shared_ptr<view::Entity>;
    const auto nudge = [this](const Grip&) { tab->adapter->NudgeSelectedEntities(0, false); };
    // 20 pixels are 1 m; the open surface is taken by the mouse.
    const auto drag = [this](const Grip& grip) {
        tab->plan->viewport().setPixelsPerMeter(20.0);
        using adapter_test::Action;
        tab->adapter->ProcessMouseAction(Action(view::EntityPress, tab->plan, grip));
        tab->adapter->ProcessMouseAction(Action(view::EntityDrag, tab->plan, grip, false, {}, QPoint(10, 0)));
        tab->adapter->ProcessMouseAction(Action(view::EntityDrag, tab->plan, grip, false, {}, QPoint(10, 0)));
        tab->adapter->ProcessMouseAction(Action(view::EntityRelease, tab->plan, grip));
    };
    struct Case
    {
        const char* what;
        std::function<void(const Grip&)> move;
        bool heldLast;
    };
    const Case cases[] = {
        {"nudge, held surface last", nudge, true},
        {"nudge, held surface first", nudge, false},
        {"drag, held surface last", drag, true},
        {"drag, held surface first", drag, false},
    };
    const V edge(989.7, 20, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tab->adapter->Clean(true);
        stack()->clear();
        const std::shared_ptr<QuadNode> first = AddFloor(c.heldLast ? V() : edge);
        const std::shared_ptr<QuadNode> second = AddFloor(c.heldLast ? edge : V());
        const std::shared_ptr<QuadNode> open = c.heldLast ? first : second;
        const std::shared_ptr<QuadNode> held = c.heldLast ? second : first;
        tab->adapter->ChangeEntitySelection(
            true, {tab->adapter->FirstEntity(first->id()), tab->adapter->FirstEntity(second->id())}, true, false);
        QSignalSpy changed(tab->adapter, &ModelAdapter::entitiesChanged);

        c.move(tab->adapter->FirstEntity(open->id()));
        const auto heldEntity = std::dynamic_pointer_cast<view::QuadEntity>(tab->adapter->FirstEntity(held->id()));
        const auto openEntity = std::dynamic_pointer_cast<view::QuadEntity>(tab->adapter->FirstEntity(open->id()));
        ASSERT_TRUE(heldEntity && openEntity);
        EXPECT_TRUE(Near(WorldCorners(*open)[0], V(1, 5, 0)));
        EXPECT_TRUE(Near(WorldCorners(*openEntity)[0], V(1, 5, 0)));
        EXPECT_TRUE(Near(WorldCorners(*held)[1], V(999.7, 25, 0)));
        EXPECT_TRUE(Near(WorldCorners(*heldEntity)[1], V(999.7, 25, 0)));
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(changed.count(), 1);
        stack()->undo();
        EXPECT_EQ(changed.count(), 2);
        EXPECT_TRUE(Near(WorldCorners(*open)[0], V(0, 5, 0)));
        stack()->redo();
        EXPECT_EQ(changed.count(), 3);
    }
}

// Every value that places a surface, compared bit for bit.
struct ExactShape
{
    std::array<V, 4> corners;
    double rotation;
    math::Mat4 transform;

    template <typename Q>
    static ExactShape Of(const Q& quad)
    {
        return {{quad.p1(), quad.p2(), quad.p3(), quad.p4()}, quad.rotation(), quad.transform()};
    }

    bool operator==(const ExactShape& other) const
    {
        for (std::size_t i = 0; i < 4; ++i) {
            if (corners[i].x != other.corners[i].x || corners[i].y != other.corners[i].y ||
                corners[i].z != other.corners[i].z)
                return false;
        }
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                if (transform(r, c) != other.transform(r, c))
                    return false;
        return rotation == other.rotation;
    }
};

TEST_F(VenueTabAdapterShapeTest, UndoAndRedoGiveBackTheExactValuesAgainAndAgain)
{
    // In each case the change moves one value v by o, and (v + o) - o is not v in
    // doubles (0.1 + 0.7 - 0.7 gives 0.09999999999999998): undoing by the opposite
    // change would not give v back.
    enum class Change { Move, Turn, BackDeeper, BackRaised, FrontCornerAcross };
    struct Case
    {
        const char* what;
        Change change;
        double turn; // the surface's own turn at the start
        double v;
        double o;
    };
    const Case cases[] = {
        // v: the position's x; o: the move along the world's x (through the own frame of the
        // turned surface and back, as the rules take it).
        {"moved", Change::Move, 0.0, 0.1, 0.7},
        {"moved while turned", Change::Move, 0.5, 0.1, 0.7},
        // v: the back edge's depth; o: the move of p2 in depth, which p3 follows.
        {"back edge deeper", Change::BackDeeper, 0.0, 0.4, 0.7},
        // v: the back edge's height; o: the rise of p3, which p2 follows.
        {"back edge raised", Change::BackRaised, 0.0, 0.1, 0.7},
        // v: p1's across coordinate (p4 at -v); p1 asked to move by 2o across, which the
        // rules share out as o on p1, -o on p4 and o on the position.
        {"front corner across", Change::FrontCornerAcross, 0.0, 0.1, 0.7},
        // v: the surface's turn; o: the turn added.
        {"turned", Change::Turn, 0.3, 0.3, 0.7},
    };
    // The value that the case changes.
    const auto changed = [](const Case& c, const ExactShape& shape) {
        switch (c.change) {
        case Change::Move: return shape.transform(0, 3);
        case Change::Turn: return shape.rotation;
        case Change::BackDeeper: return shape.corners[1].x;
        case Change::BackRaised: return shape.corners[2].z;
        case Change::FrontCornerAcross: return shape.corners[0].y;
        }
        return 0.0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE((c.v + c.o) - c.o, c.v);
        tab->adapter->Clean(true);
        stack()->clear();
        V p1(0, 0.3, 0), p2(0.4, 0.3, 0.1), p3(0.4, -0.3, 0.1), p4(0, -0.3, 0);
        V start;
        V position;
        std::array<V, 4> offsets = {Z, Z, Z, Z};
        switch (c.change) {
        case Change::Move:
            start = V(c.v, 0.3, 0.2);
            position = V(c.o, 0, 0);
            break;
        case Change::Turn: start = V(0.1, 0.4, 0); break;
        case Change::BackDeeper:
            p2.x = p3.x = c.v;
            offsets[1] = V(c.o, 0, 0);
            break;
        case Change::BackRaised:
            p2.z = p3.z = c.v;
            offsets[2] = V(0, 0, c.o);
            break;
        case Change::FrontCornerAcross:
            p1.y = c.v;
            p4.y = -c.v;
            offsets[0] = V(0, 2 * c.o, 0);
            break;
        }
        auto quad = std::make_shared<QuadNode>("Floor", p1, p2, p3, p4, QColor("#336699"), 1.2, c.turn);
        quad->setTransform(math::Mat4::Translation(start) * math::Mat4::RotationZ(c.turn));
        const std::shared_ptr<QuadNode> node = Add(quad, false);
        const ExactShape nodeBefore = ExactShape::Of(*node);
        const ExactShape entityBefore = ExactShape::Of(*entity);

        ASSERT_EQ(changed(c, nodeBefore), c.v);
        if (c.change == Change::Turn)
            tab->adapter->ModifyQuadRotation(node, c.o, true, true);
        else
            tab->adapter->ModifyQuadPoints(node, position, offsets[0], offsets[1], offsets[2], offsets[3], true, true,
                                           false, GroupPos::Single);
        ASSERT_EQ(stack()->count(), 1);
        const ExactShape nodeAfter = ExactShape::Of(*node);
        const ExactShape entityAfter = ExactShape::Of(*entity);
        ASSERT_EQ(changed(c, nodeAfter), c.v + c.o);
        ASSERT_EQ(changed(c, entityAfter), c.v + c.o);

        for (int round = 0; round < 3; ++round) {
            stack()->undo();
            EXPECT_TRUE(ExactShape::Of(*node) == nodeBefore) << round;
            EXPECT_TRUE(ExactShape::Of(*entity) == entityBefore) << round;
            stack()->redo();
            EXPECT_TRUE(ExactShape::Of(*node) == nodeAfter) << round;
            EXPECT_TRUE(ExactShape::Of(*entity) == entityAfter) << round;
        }
    }
}

TEST_F(VenueTabAdapterShapeTest, NonFiniteOffsetsChangeNothing)
{
    const std::shared_ptr<QuadNode> node = AddFloor();
    const double nan = std::nan("");
    tab->adapter->ModifyQuadPoints(node, V(nan, 0, 0), Z, Z, Z, Z, true, true, true, GroupPos::Single);
    tab->adapter->ModifyQuadPoints(node, Z, V(0, INFINITY, 0), Z, Z, Z, true, true, false, GroupPos::Single);
    tab->adapter->ModifyQuadRotation(node, nan, true, true);
    ExpectCorners(*node, kFloor);
    EXPECT_EQ(stack()->count(), 0);
}

// The engine's occlusion test reads the node's published corners: a path from an array
// above the floor to a point below it is blocked until the floor is moved or turned out
// of it, and blocked again after undo.
TEST_F(VenueTabAdapterShapeTest, TheEnginesOcclusionTestFollowsEveryEdit)
{
    const std::shared_ptr<QuadNode> node = AddFloor();
    acoustics::Surfaces surfaces;
    surfaces.addSurface(std::weak_ptr<acoustics::ISurface>(node));
    const V array(3, -3, 4);
    const V listener(3, -3, -4);
    const auto blocked = [&] {
        const math::Ray ray(array, (listener - array).Normalized());
        return surfaces.rayHitsAny(ray, (listener - array).Length());
    };
    ASSERT_TRUE(blocked());

    const unsigned long long id = node->id();
    tab->adapter->onSelectedPropertyChanged(id, "Quad_P0X", PropertyValueType::Double, 20.0);
    EXPECT_FALSE(blocked());
    stack()->undo();
    EXPECT_TRUE(blocked());

    // A quarter turn about the front midpoint (0, 0): the floor now covers y 0..10.
    tab->adapter->onSelectedPropertyChanged(id, "Quad_Rotation", PropertyValueType::Double, kPi / 2);
    EXPECT_FALSE(blocked());
    stack()->undo();
    EXPECT_TRUE(blocked());

    // Pulling p3 in across to y = -2 leaves the point (3, -3) outside.
    tab->adapter->onSelectedPropertyChanged(id, "Quad_P3Y", PropertyValueType::Double, -2.0);
    tab->adapter->onSelectedPropertyChanged(id, "Quad_P4Y", PropertyValueType::Double, -2.0);
    EXPECT_FALSE(blocked());
    stack()->undo();
    stack()->undo();
    EXPECT_TRUE(blocked());
}
