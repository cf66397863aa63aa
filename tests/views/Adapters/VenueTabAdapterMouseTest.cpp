// Dragging a selected surface's handles through the adapter's mouse actions: corners,
// edges and the rotation handle in the plan and side views, with and without Control,
// previewed on the view only and recorded as one undoable step per drag.

#include "VenueTabAdapterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;
using namespace orvale::venue_test;
using V = math::Vec3;

namespace {

constexpr double kPi = 3.14159265358979323846;
// At this scale one pixel is 0.05 m, so the pixel offsets below that are multiples of 20 stand for
// whole metres.
constexpr double kPixelsPerMetre = 20.0;

// Holds one floor twice: `node` is the model's surface and `entity`, kept by the base fixture, is
// what the views draw. A test turns an own-frame handle position into pixels, sends press, drag
// and release actions through the adapter, and then compares both copies. The helpers read
// `entity` and `node`, so a test that works on another surface must set these two first.
class VenueTabAdapterMouseTest : public VenueTabFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first: the lines below use its tab and its views.
        VenueTabFixture::SetUp();
        // Both views get the same scale before any screen position is worked out, so one pixel
        // offset means the same distance in plan and side view.
        for (view::VenueView3D* view : {tab->plan, tab->side})
            view->viewport().setPixelsPerMeter(kPixelsPerMetre);
        node = Add(MakeFloor("Floor"));
    }

    void TearDown() override
    {
        // The fixture lets go of the surface before the base class takes down the rest, so these
        // pointers do not keep it alive past that point.
        node.reset();
        entity.reset();
        VenueTabFixture::TearDown();
    }

    // The adapter's adorners for both views are in one collection, so the match is on owner and on
    // view. The result is null if the surface has no quad adorner in that view. The lookup is
    // repeated for each action instead of being kept, so it follows the current `entity`.
    std::shared_ptr<view::QuadAdornerEntity> AdornerIn(view::VenueView3D* view) const
    {
        for (const auto& adorner : tab->adapter->associations().adorners()) {
            auto quad = std::dynamic_pointer_cast<view::QuadAdornerEntity>(adorner);
            if (quad && quad->owner() == entity && view->hasEntity(quad))
                return quad;
        }
        return nullptr;
    }

    // The screen position of an own-frame point of the surface.
    QPoint Screen(view::VenueView3D* view, const V& own) const
    {
        // Own frame to world, then world to pixels. The result is in whole pixels, so a position
        // read back from it can be off by a fraction of 0.05 m.
        return view->viewport().WorldToScreen(entity->transform().TransformPoint(own));
    }

    // The own-frame position of a handle.
    V Handle(int detail) const
    {
        const std::array<V, 4> p = {entity->p1(), entity->p2(), entity->p3(), entity->p4()};
        // Edges give the midpoint of their two corners: for the floor at the origin EdgeP4P1 is
        // (0, 0, 0) and EdgeP2P3 is (10, 0, 0). Other values are taken as corners by their
        // distance from CornerP1, which needs the four corner values to be consecutive. The
        // rotation handle has no place here; its test works out its own positions.
        switch (detail) {
        case view::EdgeP1P2:
            return (p[0] + p[1]) * 0.5;
        case view::EdgeP2P3:
            return (p[1] + p[2]) * 0.5;
        case view::EdgeP3P4:
            return (p[2] + p[3]) * 0.5;
        case view::EdgeP4P1:
            return (p[3] + p[0]) * 0.5;
        default:
            return p[static_cast<std::size_t>(detail - view::CornerP1)];
        }
    }

    void Send(view::MouseActionType type, view::VenueView3D* view, int detail, const QPoint& position,
              bool control = false)
    {
        const auto adorner = AdornerIn(view);
        // A failed assertion here leaves only this helper, so the calling test goes on with its
        // next action.
        ASSERT_TRUE(adorner);
        view::MouseAction action;
        action.type = type;
        action.viewId = view->id();
        // The hit point's detail says which handle is held. The ray is a default one, so the
        // movement reaches the adapter only through the action's pixel position.
        action.hitPoint = std::make_shared<view::HitPoint>(adorner, nullptr, math::Ray(), detail, 1.0);
        action.entity = adorner;
        action.position = position;
        action.controlDown = control;
        tab->adapter->ProcessMouseAction(action);
    }

    // Press on the handle, one move by delta pixels, release.
    void Drag(view::VenueView3D* view, int detail, const QPoint& delta, bool control)
    {
        // Taken once before the press: the preview moves the handle, so a position worked out
        // later would already contain part of the drag.
        const QPoint start = Screen(view, Handle(detail));
        Send(view::AdornerPress, view, detail, start, control);
        Send(view::AdornerDrag, view, detail, start + delta, control);
        Send(view::AdornerRelease, view, detail, start + delta, control);
    }

    // Node and view must both match, so this suits the state after a release, an undo or a redo,
    // but not the middle of a drag, when only the view has moved.
    void ExpectCorners(const std::array<V, 4>& expected, double tolerance = 1e-9)
    {
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(Near(WorldCorners(*node)[i], expected[i], tolerance)) << "node p" << i + 1;
            EXPECT_TRUE(Near(WorldCorners(*entity)[i], expected[i], tolerance)) << "entity p" << i + 1;
        }
    }

    std::shared_ptr<QuadNode> node;
};

// World corners p1 to p4 of the untouched floor: depth runs along x from the front edge p4-p1 at x
// = 0 to the back edge p2-p3 at x = 10, and width runs along y. The front midpoint lies on the
// origin.
const std::array<V, 4> kFloor = {V(0, 5, 0), V(10, 5, 0), V(10, -5, 0), V(0, -5, 0)};

// Indices count from 0, so {{0, up}, {3, -up}} moves p1 to (0, 6, 0) and p4 to (0, -6, 0). Corners
// not listed stay as in kFloor.
std::array<V, 4> Floor(std::initializer_list<std::pair<int, V>> moved)
{
    std::array<V, 4> corners = kFloor;
    for (const auto& [i, delta] : moved)
        corners[static_cast<std::size_t>(i)] += delta;
    return corners;
}

} // namespace

// 20 pixels are 1 m. Plan view: screen up is +y, right is +x; side view: up is +z.
TEST_F(VenueTabAdapterMouseTest, HandleDragsMoveTheirCornersAlongTheirEdgeAsOneUndoableStep)
{
    struct Case
    {
        const char* what;
        bool side;
        int detail;
        QPoint delta;
        bool control;
        std::array<V, 4> expected;
    };
    const V up(0, 1, 0);
    // Control works in opposite ways: on a corner it switches the mirroring of the partner off, on
    // an edge in plan view it switches the mirroring of the opposite edge on. The 240 pixel rows
    // ask for 12 m, taking p1 from y = 5 to -7, past p4 at -5. Mirrored, p1 and p4 both end at y =
    // 0; with Control p1 stops at -5, a move of -10.
    const Case cases[] = {
        {"corner p1 across: p4 mirrors", false, view::CornerP1, QPoint(0, -20), false,
         Floor({{0, up}, {3, -up}})},
        {"corner p1 across with Control: alone", false, view::CornerP1, QPoint(0, -20), true, Floor({{0, up}})},
        {"corner p1 pulled in depth: it only moves across", false, view::CornerP1, QPoint(40, 0), false, kFloor},
        {"corner p2 inwards: the back edge narrows", false, view::CornerP2, QPoint(0, 40), false,
         Floor({{1, up * -2.0}, {2, up * 2.0}})},
        {"corner p1 past p4: both meet in the middle", false, view::CornerP1, QPoint(0, 240), false,
         Floor({{0, V(0, -5, 0)}, {3, V(0, 5, 0)}})},
        {"corner p1 past p4 with Control: stops at p4", false, view::CornerP1, QPoint(0, 240), true,
         Floor({{0, V(0, -10, 0)}})},
        {"front edge in depth", false, view::EdgeP4P1, QPoint(20, 0), false,
         Floor({{0, V(1, 0, 0)}, {3, V(1, 0, 0)}})},
        {"front edge in depth with Control: the back edge comes the other way", false, view::EdgeP4P1,
         QPoint(20, 0), true, Floor({{0, V(1, 0, 0)}, {3, V(1, 0, 0)}, {1, V(-1, 0, 0)}, {2, V(-1, 0, 0)}})},
        {"back edge in depth", false, view::EdgeP2P3, QPoint(-40, 0), false,
         Floor({{1, V(-2, 0, 0)}, {2, V(-2, 0, 0)}})},
        {"side edge across", false, view::EdgeP1P2, QPoint(0, -20), false, Floor({{0, up}, {1, up}})},
        {"side edge across with Control: the other side mirrors", false, view::EdgeP1P2, QPoint(0, -20), true,
         Floor({{0, up}, {1, up}, {2, -up}, {3, -up}})},
        {"side view: corner p2 raises the back edge level", true, view::CornerP2, QPoint(0, -20), false,
         Floor({{1, V(0, 0, 1)}, {2, V(0, 0, 1)}})},
        {"side view: the front edge handle raises the front edge", true, view::EdgeP4P1, QPoint(0, -40), true,
         Floor({{0, V(0, 0, 2)}, {3, V(0, 0, 2)}})},
    };
    // All cases share one floor, so each must leave it as kFloor: a recorded drag is undone at the
    // end, and a refused one has changed nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack()->clear();
        Drag(c.side ? tab->side : tab->plan, c.detail, c.delta, c.control);
        ExpectCorners(c.expected);
        EXPECT_FALSE(tab->adapter->hasIncrementalEdit());
        // Exact comparison is enough, because an unmoved expectation is a plain copy of kFloor.
        const bool unchanged = c.expected[0] == kFloor[0] && c.expected[1] == kFloor[1] &&
                               c.expected[2] == kFloor[2] && c.expected[3] == kFloor[3];
        ASSERT_EQ(stack()->count(), unchanged ? 0 : 1);
        if (unchanged)
            continue;
        EXPECT_EQ(stack()->text(0), "Move points Floor");
        stack()->undo();
        ExpectCorners(kFloor);
    }
}

// A floor reaching 5 m beyond the world's edge (x 995 to 1005), its back edge dragged
// 6 m back in. At the release the preview must return to the start shape before the
// drag is recorded: moving back by the negated offsets would take the floor out of the
// world again, which the rules refuse, and the view would then take the drag twice.
TEST_F(VenueTabAdapterMouseTest, AtTheReleaseThePreviewReturnsToItsStartShapeBeforeTheDragIsRecorded)
{
    tab->adapter->Clean(true);
    node = Add(MakeFloor("Floor", V(995, 0, 0)));
    // 120 pixels to the left are 6 m, so the back edge goes from x = 1005 to 999, inside the limit
    // of 1000.
    Drag(tab->plan, view::EdgeP2P3, QPoint(-120, 0), false);
    ASSERT_EQ(stack()->count(), 1);
    // This checks the view as well as the node; a drag applied twice to the view would leave its
    // back edge short of 999.
    ExpectCorners({V(995, 5, 0), V(999, 5, 0), V(999, -5, 0), V(995, -5, 0)});
    stack()->undo();
    ExpectCorners({V(995, 5, 0), V(1005, 5, 0), V(1005, -5, 0), V(995, -5, 0)});
}

TEST_F(VenueTabAdapterMouseTest, ADragPreviewsOnTheViewAndRecordsOnceAtTheRelease)
{
    // Each position below is measured from this fixed start, not from the previous move. The moves
    // stand for 1, 2 and 3 m in total, so p1 ends at y = 5 + 3 = 8; adding them up would give 11.
    const QPoint start = Screen(tab->plan, Handle(view::CornerP1));
    Send(view::AdornerPress, tab->plan, view::CornerP1, start, true);
    // The tooltip point is the number of the held corner, 1 for p1, and -1 when no tooltip is
    // shown.
    EXPECT_EQ(AdornerIn(tab->plan)->tooltipPoint(), 1);
    for (int step = 1; step <= 3; ++step)
        Send(view::AdornerDrag, tab->plan, view::CornerP1, start + QPoint(0, -20 * step), true);
    // Only the view follows the mouse.
    EXPECT_NEAR(WorldCorners(*entity)[0].y, 8.0, 1.0 / kPixelsPerMetre);
    EXPECT_TRUE(Near(WorldCorners(*node)[0], kFloor[0]));
    EXPECT_EQ(stack()->count(), 0);

    Send(view::AdornerRelease, tab->plan, view::CornerP1, start + QPoint(0, -60), true);
    EXPECT_EQ(AdornerIn(tab->plan)->tooltipPoint(), -1);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_NEAR(WorldCorners(*node)[0].y, 8.0, 1.0 / kPixelsPerMetre);
    // Tighter than the one-pixel tolerance above: whatever the rounding, the recorded shape must
    // be the one that was previewed.
    EXPECT_TRUE(Near(WorldCorners(*node)[0], WorldCorners(*entity)[0]));
    stack()->undo();
    ExpectCorners(kFloor);

    // A drag that ends where it started records nothing; so does a press alone.
    stack()->clear();
    // The undo has put the floor back, so `start` is again on the handle of p1.
    Send(view::AdornerPress, tab->plan, view::CornerP1, start, false);
    Send(view::AdornerDrag, tab->plan, view::CornerP1, start + QPoint(0, -20), false);
    Send(view::AdornerDrag, tab->plan, view::CornerP1, start, false);
    Send(view::AdornerRelease, tab->plan, view::CornerP1, start, false);
    Send(view::AdornerPress, tab->plan, view::CornerP1, start, false);
    Send(view::AdornerRelease, tab->plan, view::CornerP1, start, false);
    EXPECT_EQ(stack()->count(), 0);
    ExpectCorners(kFloor);

    // Edge handles show no tooltip.
    Send(view::AdornerPress, tab->plan, view::EdgeP4P1, Screen(tab->plan, Handle(view::EdgeP4P1)), false);
    EXPECT_EQ(AdornerIn(tab->plan)->tooltipPoint(), -1);
    Send(view::AdornerRelease, tab->plan, view::EdgeP4P1, start, false);
}

TEST_F(VenueTabAdapterMouseTest, RotationPointsTheDepthAtTheMouseInSteps22Point5DegreesWithControl)
{
    const QPoint pivot = Screen(tab->plan, V());
    // 100 pixels from the pivot at about 50 degrees (screen y grows downwards).
    const QPoint mouse = pivot + QPoint(64, -77);
    // The y offset changes sign between screen and world, so 77 pixels up count as +77. The angle
    // is about 50.3 degrees, or 2.23 steps of 22.5, which Control rounds to 2 steps, 45 degrees.
    const double angle = std::atan2(77.0, 64.0);

    Send(view::AdornerPress, tab->plan, view::RotationHandle, pivot + QPoint(20, 0), false);
    Send(view::AdornerDrag, tab->plan, view::RotationHandle, mouse, false);
    EXPECT_NEAR(entity->rotation(), angle, 1e-12);
    EXPECT_EQ(node->rotation(), 0.0);
    Send(view::AdornerDrag, tab->plan, view::RotationHandle, mouse, true);
    EXPECT_NEAR(entity->rotation(), kPi / 4, 1e-12);
    Send(view::AdornerRelease, tab->plan, view::RotationHandle, mouse, true);

    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "Rotate Floor");
    EXPECT_NEAR(node->rotation(), kPi / 4, 1e-12);
    // Sine and cosine of 45 degrees are equal. Turning p2 (10, 5) about the origin gives (10c -
    // 5c, 10c + 5c), about (3.54, 10.61).
    const double c = std::sqrt(0.5);
    ExpectCorners({V(-5 * c, 5 * c, 0), V(10 * c - 5 * c, 10 * c + 5 * c, 0), V(10 * c + 5 * c, 10 * c - 5 * c, 0),
                   V(5 * c, -5 * c, 0)});
    stack()->undo();
    EXPECT_NEAR(node->rotation(), 0.0, 1e-12);
    ExpectCorners(kFloor);

    // Control near -100 degrees snaps to -90.
    Send(view::AdornerPress, tab->plan, view::RotationHandle, pivot + QPoint(20, 0), true);
    // In world directions this is (-17, -98), about -99.8 degrees or -4.44 steps, which rounds to
    // -4 steps.
    Send(view::AdornerDrag, tab->plan, view::RotationHandle, pivot + QPoint(-17, 98), true);
    Send(view::AdornerRelease, tab->plan, view::RotationHandle, pivot + QPoint(-17, 98), true);
    EXPECT_NEAR(node->rotation(), -kPi / 2, 1e-12);
}

TEST_F(VenueTabAdapterMouseTest, PressingAHandleLeavesOnlyThatSurfaceSelected)
{
    // Adding the second floor makes `entity` point to it, so the first one is kept here and put
    // back before the press; otherwise the helpers would look for the wrong adorner.
    const auto first = entity;
    const auto firstNode = node;
    Add(MakeFloor("Other", V(0, 30, 0)));
    tab->adapter->SelectAll();
    ASSERT_EQ(tab->adapter->GetNumberSelected(), 2);
    entity = first;
    node = firstNode;
    Send(view::AdornerPress, tab->plan, view::CornerP3, Screen(tab->plan, Handle(view::CornerP3)), false);
    EXPECT_EQ(tab->adapter->GetNumberSelected(), 1);
    EXPECT_TRUE(first->selected());
    // The press alone opens the edit, before any movement.
    EXPECT_TRUE(tab->adapter->hasIncrementalEdit());
    Send(view::AdornerRelease, tab->plan, view::CornerP3, QPoint(), false);
}

TEST_F(VenueTabAdapterMouseTest, ALockedOrHiddenSurfaceStartsNoDragAndALockStopsOne)
{
    const auto adorner = AdornerIn(tab->plan);
    const QPoint start = Screen(tab->plan, Handle(view::CornerP1));
    tab->adapter->onSelectedPropertyChanged(node->id(), "Entity_Lock", PropertyValueType::Bool, true);
    ASSERT_TRUE(entity->locked());
    Send(view::AdornerPress, tab->plan, view::CornerP1, start, false);
    Send(view::AdornerPress, tab->plan, view::RotationHandle, start, false);
    EXPECT_FALSE(tab->adapter->hasIncrementalEdit());
    tab->adapter->onSelectedPropertyChanged(node->id(), "Entity_Lock", PropertyValueType::Bool, false);

    // Locked while dragging: the preview stays where it was.
    stack()->clear();
    Send(view::AdornerPress, tab->plan, view::CornerP1, start, true);
    Send(view::AdornerDrag, tab->plan, view::CornerP1, start + QPoint(0, -20), true);
    // The lock is set directly on both copies, not through the property change used above, so that
    // it adds no undo step of its own.
    entity->setLocked(true);
    node->setLocked(true);
    Send(view::AdornerDrag, tab->plan, view::CornerP1, start + QPoint(0, -60), true);
    // y = 6 is the first move of 1 m from y = 5; the later position, 3 m from the start, would
    // have given 8.
    EXPECT_TRUE(Near(WorldCorners(*entity)[0], V(0, 6, 0)));
    Send(view::AdornerRelease, tab->plan, view::CornerP1, start + QPoint(0, -60), true);
    EXPECT_EQ(stack()->count(), 0);
}

// ---- Redo of handle drags ----

// A handle drag undone and redone: the corners come back where the drag left them, on
// the node and on the view, and undo and redo can follow each other again.
TEST_F(VenueTabAdapterMouseTest, RedoMovesTheCornersAgainAsTheDragLeftThem)
{
    const auto dragUndoRedo = [this](const char* what, view::VenueView3D* view, int detail, const QPoint& delta,
                                     bool control) {
        SCOPED_TRACE(what);
        stack()->clear();
        Drag(view, detail, delta, control);
        ASSERT_EQ(stack()->count(), 1);
        // The expected corners are read from the node after the drag, so this test checks that
        // redo repeats the result, not where the drag should end.
        const std::array<V, 4> moved = WorldCorners(*node);
        // A drag without effect would make the comparisons below pass without testing anything.
        ASSERT_FALSE(moved == kFloor);
        // The second round shows that a redo leaves a state from which undo works again.
        for (int round = 0; round < 2; ++round) {
            stack()->undo();
            ExpectCorners(kFloor);
            stack()->redo();
            ExpectCorners(moved);
        }
        // The next call expects to start from, and undo to, kFloor.
        stack()->undo();
    };
    dragUndoRedo("plan: corner p1 across", tab->plan, view::CornerP1, QPoint(0, -20), false);
    dragUndoRedo("plan: back edge in depth with Control", tab->plan, view::EdgeP2P3, QPoint(-40, 0), true);
    dragUndoRedo("side: front edge raised", tab->side, view::EdgeP4P1, QPoint(0, -40), true);
}
