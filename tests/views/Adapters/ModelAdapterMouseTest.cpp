// Mouse gestures (click, drag, rubber band, pan), hit tests and keyboard nudging.

#include "ModelAdapterTestSupport.h"

#include "src/views/Adapters/ItemPlacement.h"
#include "src/views/Render/SelectionBoxEntity.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale;
using namespace orvale::adapter_test;
using GroupPos = ModelAdapter::GroupPos;

namespace {

// Holds one items tab in a 400 x 300 pixel view. The tests feed Action values to adapter(), then
// compare three things that can disagree: the node's place (At), the entity's transform (EntityOf)
// and the undo stack.
class ModelAdapterMouseTest : public AdapterFixture
{
protected:
    // The tab is made after the base set-up and dropped before the base tear-down, so it lives
    // wholly inside what the base fixture prepares.
    void SetUp() override
    {
        AdapterFixture::SetUp();
        tab = std::make_unique<Tab>(TestAdapter::Items, 400, 300);
    }

    void TearDown() override
    {
        tab.reset();
        AdapterFixture::TearDown();
    }

    TestAdapter& adapter() { return *tab->adapter; }

    // Adds without recording: the first false keeps the step off the undo stack, so the counts
    // taken later cover the gesture alone. The second false leaves the new item unselected.
    std::shared_ptr<PhysicalNode> Show(const std::string& name, const math::Vec3& at)
    {
        auto node = MakeItem(name, at);
        adapter().AddNode(node, false, true, false, GroupPos::Single);
        return node;
    }

    // Looked up afresh on each call, because an entity held from before an undone and redone
    // addition may no longer be the one shown for the node.
    std::shared_ptr<view::Entity> EntityOf(const std::shared_ptr<Node>& node) const
    {
        return tab->adapter->FirstEntity(node->id());
    }

    // The leading true replaces the current selection. With false there, the entities would be
    // toggled on top of what is already selected.
    void Select(const std::vector<std::shared_ptr<PhysicalNode>>& nodes)
    {
        std::vector<std::shared_ptr<view::Entity>> entities;
        for (const auto& node : nodes)
            entities.push_back(EntityOf(node));
        adapter().ChangeEntitySelection(true, entities, true, false);
    }

    // Lets a test name a world point and get its pixel from the view itself, so the expectations
    // don't depend on the zoom.
    QPoint OnScreen(view::VenueView3D& view, const math::Vec3& world)
    {
        return view.viewport().WorldToScreen(world);
    }

    // Reads the node and not its entity. During a drag the two differ until the release.
    static math::Vec3 At(const std::shared_ptr<PhysicalNode>& node) { return ItemPlacement::CurrentPosition(node); }

    std::unique_ptr<Tab> tab;
};

TEST_F(ModelAdapterMouseTest, NudgeStepsInMetresAndFeetWithAndWithoutControl)
{
    auto item = Show("I", {0, 0, 0});
    Select({item});
    // Directions, as the deltas show: 0 is right, 1 up, 2 left, 3 down on the screen. The imperial
    // steps are exact metres: 3 x 0.3048 = 0.9144 and 3 x 0.0254 = 0.0762.
    struct Case
    {
        UnitSettings::MeasurementType units;
        bool fine;
        int direction;
        math::Vec3 delta;
    };
    // One metre, a tenth with Control; one yard, three inches with Control. The plan
    // view's screen right is +x and its up +y.
    const Case cases[] = {
        {UnitSettings::Metric, false, 0, {1.0, 0, 0}},      {UnitSettings::Metric, true, 1, {0, 0.1, 0}},
        {UnitSettings::Imperial, false, 2, {-0.9144, 0, 0}}, {UnitSettings::Imperial, true, 3, {0, -0.0762, 0}},
    };
    for (const Case& c : cases) {
        AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(c.units);
        // The item isn't put back between the cases, so each delta is taken from the place before
        // it. After the four it stands at x = 1 - 0.9144 = 0.0856 and y = 0.1 - 0.0762 = 0.0238.
        const math::Vec3 before = At(item);
        const int count = stack()->count();
        adapter().NudgeSelectedEntities(c.direction, c.fine);
        const math::Vec3 moved = At(item) - before;
        EXPECT_NEAR(moved.x, c.delta.x, 1e-12) << c.direction;
        EXPECT_NEAR(moved.y, c.delta.y, 1e-12) << c.direction;
        // Compared exactly: a nudge in the plan view must leave the height alone, without even a
        // rounding error.
        EXPECT_EQ(moved.z, 0.0);
        EXPECT_EQ(stack()->count(), count + 1); // one item: one command, no group
        EXPECT_EQ(adapter().moves.back().pos, GroupPos::Single);
    }

    // The side view's screen up is +z.
    AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(UnitSettings::Metric);
    // The nudge takes its axes from the last used view. Direction 1 gave +y in the plan and now
    // has to give +z.
    adapter().SetLastUsedView(tab->side->id());
    const math::Vec3 before = At(item);
    adapter().NudgeSelectedEntities(1, false);
    EXPECT_NEAR((At(item) - before).z, 1.0, 1e-12);

    // Nothing selected: nothing moves.
    adapter().ChangeEntitySelection(true, {}, true, false);
    const int count = stack()->count();
    adapter().NudgeSelectedEntities(0, false);
    EXPECT_EQ(stack()->count(), count);
}

TEST_F(ModelAdapterMouseTest, NudgingSeveralItemsIsOneGroup)
{
    auto a = Show("A", {0, 0, 0});
    auto b = Show("B", {2, 0, 0});
    auto c = Show("C", {4, 0, 0});
    Select({a, b, c});
    // Drops the moves logged so far, so that the positions gathered below come from this one
    // nudge.
    adapter().moves.clear();
    adapter().NudgeSelectedEntities(0, false);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Move selected");
    EXPECT_EQ(stack()->command(stack()->count() - 1)->childCount(), 3);
    std::vector<GroupPos> recorded;
    // The log also has room for unrecorded moves. The group positions matter for the recorded
    // ones, which open and close the undo group: First, Middle, Last for three items.
    for (const Move& m : adapter().moves)
        if (m.record)
            recorded.push_back(m.pos);
    EXPECT_EQ(recorded, (std::vector<GroupPos>{GroupPos::First, GroupPos::Middle, GroupPos::Last}));
    stack()->undo();
    EXPECT_EQ(At(c), math::Vec3(4, 0, 0));
}

TEST_F(ModelAdapterMouseTest, ADragIsOneUndoStepAlsoWhenANewPressInterruptsIt)
{
    auto a = Show("A", {0, 0, 0});
    auto b = Show("B", {3, 0, 0});
    auto c = Show("C", {6, 0, 0});
    view::VenueView3D* plan = tab->plan;
    // Drag offsets are in pixels and nodes are in metres, so the expected distances are divided by
    // this scale.
    const double ppm = plan->viewport().pixelsPerMeter();
    Select({a, b, c});

    // Three selected: a press on one keeps the selection; the steps move the entities
    // only; the release records one group.
    const int count = stack()->count();
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(b)));
    EXPECT_EQ(adapter().GetNumberSelected(), 3);
    adapter().ProcessMouseAction(Action(view::EntityDrag, plan, EntityOf(b), false, {}, QPoint(30, 0)));
    // Offsets are steps since the previous event and add up: (30, 0) and (20, -40) make (50, -40).
    adapter().ProcessMouseAction(Action(view::EntityDrag, plan, EntityOf(b), false, {}, QPoint(20, -40)));
    EXPECT_EQ(At(a), math::Vec3(0, 0, 0)); // the node waits for the release
    EXPECT_EQ(stack()->count(), count);
    // The release brings no offset of its own. What gets recorded is the sum of the steps before
    // it.
    adapter().ProcessMouseAction(Action(view::EntityRelease, plan, EntityOf(b)));
    ASSERT_EQ(stack()->count(), count + 1);
    EXPECT_EQ(stack()->text(count), "Move selected");
    EXPECT_EQ(stack()->command(count)->childCount(), 3);
    // Screen y grows downwards, so -40 pixels is a move of +40 / ppm in world y.
    const math::Vec3 total(50.0 / ppm, 40.0 / ppm, 0.0);
    for (const auto& [node, start] : {std::pair{a, math::Vec3(0, 0, 0)}, {b, math::Vec3(3, 0, 0)}, {c, math::Vec3(6, 0, 0)}}) {
        EXPECT_NEAR(At(node).x, start.x + total.x, 1e-9);
        EXPECT_NEAR(At(node).y, start.y + total.y, 1e-9);
        // Maps the entity's own origin to the world. This shows that the entity wasn't moved a
        // second time when the release moved the node.
        EXPECT_NEAR(EntityOf(node)->transform().TransformPoint(math::Vec3()).x, start.x + total.x, 1e-9);
    }
    stack()->undo();
    EXPECT_EQ(At(b), math::Vec3(3, 0, 0));
    EXPECT_NEAR(EntityOf(b)->transform().TransformPoint(math::Vec3()).x, 3.0, 1e-9);

    // One item, and a new press before the release: the running drag is committed by
    // the press, as one command of its own.
    Select({a});
    // The index is compared because the count would not show the new command. With an empty stack
    // at the start, the undone group leaves count 1 and index 0. The push replaces it, giving
    // count 1 and index 1.
    const int single = stack()->index(); // the push drops the undone group
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(a)));
    adapter().ProcessMouseAction(Action(view::EntityDrag, plan, EntityOf(a), false, {}, QPoint(10, 0)));
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(c)));
    ASSERT_EQ(stack()->index(), single + 1);
    // The text names A, so the drag was committed for the item it began on and not for C, which
    // the press has just hit.
    EXPECT_EQ(stack()->text(single), "Move A");
    EXPECT_NEAR(At(a).x, 10.0 / ppm, 1e-9);
    EXPECT_TRUE(EntityOf(c)->selected());
    adapter().ProcessMouseAction(Action(view::EntityRelease, plan, EntityOf(c))); // without motion
    EXPECT_EQ(stack()->index(), single + 1);
    // An edit left open here would be taken up by the next gesture and mix two drags into one
    // command.
    EXPECT_FALSE(adapter().hasIncrementalEdit());
}

TEST_F(ModelAdapterMouseTest, ClicksSelectToggleAndLockedItemsDoNotDrag)
{
    auto a = Show("A", {0, 0, 0});
    auto b = Show("B", {3, 0, 0});
    view::VenueView3D* plan = tab->plan;
    Select({a, b});
    // A release without motion on one item of a multiple selection selects it alone.
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(a)));
    // Narrowing to one item has to wait for the release. If the press did it, a group could not be
    // dragged by one of its items.
    adapter().ProcessMouseAction(Action(view::EntityRelease, plan, EntityOf(a)));
    EXPECT_EQ(adapter().GetNumberSelected(), 1);
    // A Control click removes a selected item and starts no drag.
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(a), true));
    EXPECT_EQ(adapter().GetNumberSelected(), 0);
    EXPECT_FALSE(adapter().hasIncrementalEdit());
    // A locked item is not selectable here, so nothing happens at all.
    EntityOf(b)->setLocked(true);
    // B isn't selected at this point, and only its entity carries the lock. The press must neither
    // select it nor open an edit.
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(b)));
    EXPECT_EQ(adapter().GetNumberSelected(), 0);
    EXPECT_FALSE(adapter().hasIncrementalEdit());
}

TEST_F(ModelAdapterMouseTest, RubberBandSelectsWhatLiesWhollyInside)
{
    auto low = Show("Low", {0, 0, 0});
    auto high = Show("High", {2, 1, 30}); // any height counts in the plan view
    auto partly = Show("Partly", {4.3, 0, 0});
    auto outside = Show("Outside", {9, 9, 0});
    view::VenueView3D& plan = *tab->plan;
    // The band runs from the lower left to the upper right, so its first corner has the larger
    // pixel y. The rectangle must work for corners given in that order.
    const QPoint from = OnScreen(plan, math::Vec3(-1.0, -1.0, 0.0));
    // The band covers x from -1 to 4 and y from -1 to 2. Low (0, 0) and High (2, 1) have their
    // origins inside, Partly at x = 4.3 lies past the right edge, and Outside at (9, 9) is past
    // both.
    const QPoint to = OnScreen(plan, math::Vec3(4.0, 2.0, 0.0));

    adapter().ProcessMouseAction(Action(view::RubberBandPress, &plan, nullptr, false, from));
    EXPECT_TRUE(adapter().selectionRectangleActive());
    EXPECT_EQ(plan.selectionBox()->startPt(), from);
    adapter().ProcessMouseAction(Action(view::RubberBandDrag, &plan, nullptr, false, to));
    EXPECT_EQ(adapter().GetNumberSelected(), 2); // live
    adapter().ProcessMouseAction(Action(view::RubberBandRelease, &plan, nullptr, false, to));
    EXPECT_FALSE(adapter().selectionRectangleActive());
    // The box is reset to a null point, so that an old start corner isn't carried into the next
    // band.
    EXPECT_TRUE(plan.selectionBox()->startPt().isNull());
    EXPECT_TRUE(EntityOf(low)->selected());
    EXPECT_TRUE(EntityOf(high)->selected());
    EXPECT_FALSE(EntityOf(partly)->selected());
    EXPECT_FALSE(EntityOf(outside)->selected());
    EXPECT_EQ(tab->list->selectedItems().isEmpty(), false);
    // Selecting is not an undoable step, and neither were the additions through Show.
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(ModelAdapterMouseTest, PanningStaysWithin1200MetresOfTheOrigin)
{
    view::VenueView3D& plan = *tab->plan;
    const double ppm = plan.viewport().pixelsPerMeter();
    // A pan of 5 m follows the cursor exactly.
    const math::Vec3 start = plan.viewport().camera().position();
    // Dragging left moves the camera right. The offset is cut to whole pixels, so the next line
    // divides the same cut value: at 33.3 px/m, 166 pixels give 4.985 m and not 5.
    adapter().ProcessMouseAction(Action(view::PanDrag, &plan, nullptr, false, {}, QPoint(static_cast<int>(-5 * ppm), 0)));
    EXPECT_NEAR(plan.viewport().camera().position().x - start.x, static_cast<int>(-5 * ppm) / -ppm, 1e-9);
    // A pan of 3000 m stops with the view line 1200 m from the origin.
    adapter().ProcessMouseAction(Action(view::PanDrag, &plan, nullptr, false, {}, QPoint(static_cast<int>(-3000 * ppm), 0)));
    const math::Vec3 eye = plan.viewport().camera().position();
    // The limit is on the horizontal distance from the origin, a circle and not a square, and the
    // camera height stays out of it.
    EXPECT_NEAR(std::hypot(eye.x, eye.y), 1200.0, 1e-6);
    EXPECT_NEAR(eye.z, start.z, 1e-9);
    // After the release the project settings hold the clamped position under the speaker plan
    // view, the view that belongs to an items tab.
    adapter().ProcessMouseAction(Action(view::PanRelease, &plan));
    EXPECT_EQ(ProjectDefinition::instance()->projectSettings()->viewCameraTranslation(ProjectSettings::SpeakerPlanView),
              eye);
}

TEST_F(ModelAdapterMouseTest, HitTestFindsTheNearestHittableItem)
{
    auto below = Show("Below", {1, 1, 0});
    auto above = Show("Above", {1.2, 1, 5});
    view::VenueView3D& plan = *tab->plan;
    // The point lies 0.1 m from both centres, so the height has to decide: the item at z = 5 is
    // nearer to the eye in the plan view.
    const QPoint p = OnScreen(plan, math::Vec3(1.1, 1.0, 0.0));
    const auto hit = adapter().HitTestMouseCoords(&plan, p.x(), p.y());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, EntityOf(above));
    const QPoint empty = OnScreen(plan, math::Vec3(-8.0, 4.0, 0.0));
    EXPECT_FALSE(adapter().HitTestMouseCoords(&plan, empty.x(), empty.y()));
    // A null view is a valid question with the answer "no hit".
    EXPECT_FALSE(adapter().HitTestMouseCoords(nullptr, 0, 0));
}

TEST(ModelAdapterRangeTest, WorldRangeIsPlusMinus1000Metres)
{
    // Components are clamped one by one and the vector isn't scaled: 1500 becomes 1000, -2000
    // becomes -1000, and 3 stays.
    math::Vec3 v(1500.0, -2000.0, 3.0);
    EXPECT_FALSE(ModelAdapter::VectorInRange(v));
    ModelAdapter::AdjustVectorToFitInRange(v);
    EXPECT_EQ(v, math::Vec3(1000.0, -1000.0, 3.0));
    EXPECT_TRUE(ModelAdapter::VectorInRange(v));
    // A comparison with NaN is false, so a check that merely looks for values beyond the limit
    // would let this one through.
    EXPECT_FALSE(ModelAdapter::VectorInRange(math::Vec3(0.0, std::nan(""), 0.0)));
    // The limits themselves are in range, and half a metre past one of them, on a single side,
    // puts the whole box out.
    EXPECT_TRUE(ModelAdapter::BoundingBoxInRange(math::BBox(-1000, -1000, -1000, 1000, 1000, 1000)));
    EXPECT_FALSE(ModelAdapter::BoundingBoxInRange(math::BBox(-1000.5, 0, 0, 0, 0, 0)));
}

} // namespace

// ---- Redo of view drags ----

// A drag of two selected items undone and redone: both go back where the drag left
// them, nodes and entities, as one step.
TEST_F(ModelAdapterMouseTest, RedoMovesEveryDraggedItemAgain)
{
    auto a = Show("A", {0, 0, 0});
    auto b = Show("B", {3, 0, 0});
    view::VenueView3D* plan = tab->plan;
    const double ppm = plan->viewport().pixelsPerMeter();
    Select({a, b});
    adapter().ProcessMouseAction(Action(view::EntityPress, plan, EntityOf(b)));
    adapter().ProcessMouseAction(Action(view::EntityDrag, plan, EntityOf(b), false, {}, QPoint(30, 0)));
    adapter().ProcessMouseAction(Action(view::EntityDrag, plan, EntityOf(b), false, {}, QPoint(20, -40)));
    adapter().ProcessMouseAction(Action(view::EntityRelease, plan, EntityOf(b)));
    // Redo must come back to this index, which shows that both items travel in a single step.
    const int index = stack()->index();
    const math::Vec3 moved(50.0 / ppm, 40.0 / ppm, 0.0);
    // The second round shows that a redo leaves the command fit to be undone again.
    for (int round = 0; round < 2; ++round) {
        stack()->undo();
        EXPECT_EQ(At(a), math::Vec3(0, 0, 0));
        EXPECT_EQ(At(b), math::Vec3(3, 0, 0));
        stack()->redo();
        EXPECT_EQ(stack()->index(), index);
        for (const auto& [node, start] : {std::pair{a, math::Vec3(0, 0, 0)}, {b, math::Vec3(3, 0, 0)}}) {
            SCOPED_TRACE(node->name());
            EXPECT_NEAR(At(node).x, start.x + moved.x, 1e-9);
            EXPECT_NEAR(At(node).y, start.y + moved.y, 1e-9);
            // Checked apart from the node, since a redo that moved the data alone would leave the
            // view showing the old place.
            const math::Vec3 shown = EntityOf(node)->transform().TransformPoint(math::Vec3());
            EXPECT_NEAR(shown.x, start.x + moved.x, 1e-9);
            EXPECT_NEAR(shown.y, start.y + moved.y, 1e-9);
        }
    }
}
