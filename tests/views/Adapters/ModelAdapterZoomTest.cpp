// Zoom levels, zoom to fit, wheel zoom and keeping edited items in sight.

#include "ModelAdapterTestSupport.h"

#include "src/views/Render/GridEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvale;
using namespace orvale::adapter_test;
using GroupPos = ModelAdapter::GroupPos;

namespace {

class ModelAdapterZoomTest : public AdapterFixture
{
protected:
    ProjectSettings* settings() const { return ProjectDefinition::instance()->projectSettings(); }

    // The visible centre of a view (the middle of its grid) on its screen axes.
    static math::Vec3 GridCentre(view::VenueView3D& view)
    {
        view.grid()->Refresh(view.viewport());
        return view.grid()->boundingBox().Center();
    }
};

TEST_F(ModelAdapterZoomTest, LevelsMapLogarithmicallyFromPointTwoTo500PixelsPerMetre)
{
    // Level 1 is 0.2 px/m and 100 is 500 px/m; halfway the geometric mean, 10 px/m.
    const struct
    {
        double level, ppm;
    } cases[] = {{1.0, 0.2}, {100.0, 500.0}, {50.5, 10.0}, {60.0, 21.1868}, {0.5, 50.0}, {100.5, 50.0},
                 {std::numeric_limits<double>::quiet_NaN(), 50.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(ModelAdapter::ZoomLevelToPixelsPerMeter(c.level), c.ppm, c.ppm * 1e-5) << c.level;

    Tab tab(TestAdapter::Items);
    tab.adapter->setPlanViewZoomLevel(37.6);
    EXPECT_NEAR(tab.plan->viewport().pixelsPerMeter(), ModelAdapter::ZoomLevelToPixelsPerMeter(37.6), 1e-12);
    EXPECT_EQ(settings()->viewZoom(ProjectSettings::SpeakerPlanView), 37.0);
    for (double bad : {0.0, 100.5, std::numeric_limits<double>::quiet_NaN(), -3.0}) {
        tab.adapter->setPlanViewZoomLevel(bad);
        tab.adapter->setSideViewZoomLevel(bad);
        EXPECT_EQ(tab.adapter->planZoomLevel(), 37.6) << bad;
        EXPECT_EQ(tab.adapter->sideZoomLevel(), 37.6) << bad;
    }
    // The mouse wheel reaches the adapter already limited to 1..100.
    tab.adapter->ZoomAtPoint(1.0, tab.plan->id(), QPointF(200, 150));
    EXPECT_EQ(tab.adapter->planZoomLevel(), 1.0);
}

TEST_F(ModelAdapterZoomTest, ZoomToFitAnEmptySceneShowsTheOriginAtLevelSixty)
{
    Tab tab(TestAdapter::Items);
    tab.adapter->setPlanViewZoomLevel(90.0);
    tab.plan->viewport().MoveCamera(math::Vec3(40.0, -25.0, 0.0));
    tab.adapter->ZoomToFitContents();
    EXPECT_EQ(tab.adapter->planZoomLevel(), 60.0);
    EXPECT_EQ(tab.adapter->sideZoomLevel(), 60.0);
    const math::Vec3 plan = GridCentre(*tab.plan);
    EXPECT_NEAR(plan.x, 0.0, 1e-6);
    EXPECT_NEAR(plan.y, 0.0, 1e-6);
    const math::Vec3 side = GridCentre(*tab.side);
    EXPECT_NEAR(side.x, 0.0, 1e-6);
    EXPECT_NEAR(side.z, 0.0, 1e-6);
}

// One unit box: the level is one below the level whose scale makes the box fill the
// most constraining of plan width, plan height and side height.
TEST_F(ModelAdapterZoomTest, ZoomToFitOneItemLeavesOneLevelOfMargin)
{
    Tab tab(TestAdapter::Items, 400, 300);
    tab.adapter->AddNode(MakeItem("I", {7.0, -3.0, 2.0}), false, true, false, GroupPos::Single);
    tab.adapter->ZoomToFitContents();

    const view::GridEntity& planGrid = *tab.plan->grid();
    const view::GridEntity& sideGrid = *tab.side->grid();
    const double W = 400 - planGrid.leftMargin() - planGrid.rightMargin();
    const double H = 300 - planGrid.topMargin() - planGrid.bottomMargin();
    const double S = 300 - sideGrid.topMargin() - sideGrid.bottomMargin();
    const double fill = std::min({W, H, S}); // pixels per metre that fill the view with 1 m
    const double level = tab.adapter->planZoomLevel();
    EXPECT_EQ(tab.adapter->sideZoomLevel(), level);
    EXPECT_NEAR(ModelAdapter::ZoomLevelToPixelsPerMeter(level + 1.0), fill, fill * 1e-9);

    const math::Vec3 plan = GridCentre(*tab.plan);
    EXPECT_NEAR(plan.x, 7.0, 1e-6);
    EXPECT_NEAR(plan.y, -3.0, 1e-6);
    const math::Vec3 side = GridCentre(*tab.side);
    EXPECT_NEAR(side.x, 7.0, 1e-6);
    EXPECT_NEAR(side.z, 2.0, 1e-6);
    // Both cameras are stored (the initial placement no longer applies).
    EXPECT_NEAR(settings()->viewCameraTranslation(ProjectSettings::SpeakerPlanView).x,
                tab.plan->viewport().camera().position().x, 1e-9);
}

TEST_F(ModelAdapterZoomTest, WheelZoomKeepsThePointUnderTheCursor)
{
    Tab tab(TestAdapter::Items, 400, 300);
    const QPointF cursor(310.0, 80.0);
    const math::Vec3 before = tab.adapter->GetWorldFromWindowPos(tab.plan, cursor);
    const double sideMidBefore = tab.adapter->GetWorldFromWindowPos(tab.side, QPointF(310.0, 150.0)).x;
    tab.adapter->ZoomAtPoint(75.0, tab.plan->id(), cursor);
    EXPECT_EQ(tab.adapter->planZoomLevel(), 75.0);
    EXPECT_EQ(tab.adapter->sideZoomLevel(), 75.0); // paired
    const math::Vec3 after = tab.adapter->GetWorldFromWindowPos(tab.plan, cursor);
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
    EXPECT_NEAR(tab.adapter->GetWorldFromWindowPos(tab.side, QPointF(310.0, 150.0)).x, sideMidBefore, 1e-6);
}

TEST_F(ModelAdapterZoomTest, PanToShowLeavesAMarginOnlyWhenNeeded)
{
    // 100 px/m; the grid's inset rectangle is the visible area.
    Tab tab(TestAdapter::Items, 400, 300);
    tab.adapter->setPlanViewZoomLevel(100.0);
    view::VenueView3D& view = *tab.plan;
    const double ppm = view.viewport().pixelsPerMeter();
    const math::Vec3 cameraBefore = view.viewport().camera().position();
    GridCentre(view);
    const math::BBox visible = view.grid()->boundingBox();

    // Inside with 15 px to spare: no pan.
    const math::Vec3 c = visible.Center();
    tab.adapter->PanToShow(&view, math::BBox(c.x - 0.01, c.y - 0.01, -1, c.x + 0.01, c.y + 0.01, 1));
    EXPECT_EQ(view.viewport().camera().position(), cameraBefore);

    // Across the left edge: its box ends up 25 px (15 + 10) inside that edge.
    const math::BBox crossing(visible.Min().x - 0.05, c.y - 0.01, 0, visible.Min().x + 0.05, c.y + 0.01, 0);
    tab.adapter->PanToShow(&view, crossing);
    GridCentre(view);
    EXPECT_NEAR((crossing.Min().x - view.grid()->boundingBox().Min().x) * ppm, 25.0, 1e-6);
    EXPECT_EQ(view.viewport().camera().position().z, cameraBefore.z); // the plan view keeps its height

    EXPECT_NEAR(ModelAdapter::GetPanDelta(0, 10, 20, 40, 1.0), 5.0 + 10.0, 1e-12); // target longer than the view
}

} // namespace
