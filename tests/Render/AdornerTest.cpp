// Editing adorners: surface handles and their picking, the listener-plane line, the
// loudspeaker selection rectangle and pick quads, clipping to the view box and the beam
// aiming geometry. Expected figures are worked out by hand in the comments.

#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerAdornerEntity.h"
#include "src/views/Render/TooltipQP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orvale::view {
namespace {

using math::Vec3;
using Field = PropertyFieldId;

// 800 x 600 pixels at 50 pixels per metre (one pixel 0.02 m), looking straight down
// (plan) or along +y (side): the lift of 1000 m is +z in plan and -y in side views.
std::unique_ptr<Viewport> MakeViewport(bool side)
{
    auto v = std::make_unique<Viewport>();
    v->Resize(800, 600);
    if (side)
        v->camera().lookFrom(Vec3(0, -1, 0), Vec3(), Vec3(0, 0, 1), 5000.0);
    else
        v->camera().lookFrom(Vec3(0, 0, 1), Vec3(), Vec3(0, 1, 0), 5000.0);
    v->setPixelsPerMeter(50.0);
    return v;
}

math::Ray Down(double x, double y)
{
    return math::Ray(Vec3(x, y, 5000), Vec3(0, 0, -1));
}

math::Ray Along(double x, double z)
{
    return math::Ray(Vec3(x, -5000, z), Vec3(0, 1, 0));
}

std::shared_ptr<QuadEntity> Surface(double w, double d, double rotation = 0.0)
{
    return std::make_shared<QuadEntity>("Floor", Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, d, 0), Vec3(0, d, 0), 1.2,
                                        rotation, QColor(255, 0, 0));
}

// ---- surface handles ------------------------------------------------------------

TEST(QuadAdornerTest, HandleSizesAtFiftyPixelsPerMetre)
{
    auto viewport = MakeViewport(false);
    auto surface = Surface(4, 2);
    auto adorner = std::make_shared<QuadAdornerEntity>(*viewport, surface, false, 1000.0);
    ASSERT_TRUE(adorner->RebuildGeometry());
    const auto& handles = adorner->pickHandles();
    ASSERT_EQ(handles.size(), 9u); // four corners, four midpoints, rotation; the dot is not picked
    const int details[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
    // 5 px corners and P0 picked within 10 px = 0.2 m; 3 px handles within 0.12 m.
    const double radii[9] = {0.2, 0.2, 0.2, 0.2, 0.12, 0.12, 0.12, 0.2, 0.12};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(handles[k].detail, details[k]) << k;
        EXPECT_NEAR(handles[k].radius, radii[k], 1e-12) << k;
    }
    // Corner P2 (4, 0) lifted by 1000 m and offset another 1.01 lifts toward the viewer.
    EXPECT_NEAR(handles[1].centre.x, 4.0, 1e-12);
    EXPECT_NEAR(handles[1].centre.z, 2010.0, 1e-9);
    // The rotation handle sits 9 px = 0.18 m beyond the P2-P3 midpoint (4, 1).
    EXPECT_NEAR(handles[8].centre.x, 4.18, 1e-12);
    EXPECT_NEAR(handles[8].centre.y, 1.0, 1e-12);
    EXPECT_EQ(adorner->geometries().size(), 2u); // outline and handles

    auto sideViewport = MakeViewport(true);
    auto side = std::make_shared<QuadAdornerEntity>(*sideViewport, surface, true, 1000.0);
    ASSERT_TRUE(side->RebuildGeometry());
    EXPECT_EQ(side->pickHandles().size(), 4u); // corners only
}

TEST(QuadAdornerTest, HitTestOrderHandlesThenInside)
{
    auto viewport = MakeViewport(false);
    auto surface = Surface(4, 2);
    auto adorner = std::make_shared<QuadAdornerEntity>(*viewport, surface, false, 1000.0);
    ASSERT_TRUE(adorner->RebuildGeometry());
    struct Case
    {
        double x, y;
        int handle; // 0: no hit
        bool reportsSurface;
    } cases[] = {
        {4.15, 0.1, CornerP2, false},       // 0.18 m from P2, inside its 0.2 m pick sphere
        {4.25, 0.0, 0, false},              // 0.25 m: outside every sphere and the outline
        {4.18, 1.0, RotationHandle, false}, // on the rotation handle, 0.18 m from the midpoint
        {4.0, 1.1, EdgeP2P3, false},        // 0.1 m from the P2-P3 midpoint
        {2.0, 1.0, Body, true},             // inside: the surface itself
    };
    for (const Case& c : cases) {
        const auto hit = adorner->HitTest(Down(c.x, c.y), adorner, 50.0);
        if (c.handle == 0) {
            EXPECT_FALSE(hit) << c.x << "," << c.y;
            continue;
        }
        ASSERT_TRUE(hit) << c.x << "," << c.y;
        EXPECT_EQ(hit->handleId, c.handle) << c.x << "," << c.y;
        EXPECT_EQ(hit->entity, c.reportsSurface ? EntityPtr(surface) : EntityPtr(adorner));
    }

    // A 0.2 m surface: the P1-P2 midpoint (0.1, 0) is 0.1 m from P1, whose sphere wins.
    auto small = Surface(0.2, 0.2);
    auto smallAdorner = std::make_shared<QuadAdornerEntity>(*viewport, small, false, 1000.0);
    ASSERT_TRUE(smallAdorner->RebuildGeometry());
    const auto hit = smallAdorner->HitTest(Down(0.1, 0.0), smallAdorner, 50.0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->handleId, CornerP1);

    // Locked: the outline only, yet the inside still reports the surface.
    surface->setLocked(true);
    ASSERT_TRUE(adorner->RebuildGeometry());
    EXPECT_TRUE(adorner->pickHandles().empty());
    EXPECT_EQ(adorner->geometries().size(), 1u);
    const auto inside = adorner->HitTest(Down(2.0, 1.0), adorner, 50.0);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->handleId, Body);
    EXPECT_EQ(inside->entity, EntityPtr(surface));
}

TEST(QuadAdornerTest, HighlightMapPerField)
{
    auto viewport = MakeViewport(false);
    auto adorner = std::make_shared<QuadAdornerEntity>(*viewport, Surface(4, 2), false, 1000.0);
    using P = QuadAdornerEntity::PointId;
    struct Case
    {
        Field::FieldId field;
        std::vector<P> ringed;
    } cases[] = {
        {Field::Quad_BackDepth, {P::PointP2, P::PointP3, P::PointP2P3}},
        {Field::Quad_FrontWidth, {P::PointP1, P::PointP4}},
        {Field::Quad_P0Y, {P::PointP0}},
        {Field::Quad_Rotation, {P::PointRotation}},
        {Field::Quad_ListenerHeight, {}},
        {Field::None, {}},
    };
    const P all[] = {P::PointP0, P::PointP1, P::PointP2, P::PointP3, P::PointP4, P::PointP2P3, P::PointRotation};
    for (const Case& c : cases) {
        adorner->setHighlight(c.field);
        for (P p : all) {
            const bool expected = std::find(c.ringed.begin(), c.ringed.end(), p) != c.ringed.end();
            EXPECT_EQ(adorner->PointIsHighlighted(p), expected) << c.field << " point " << p;
        }
    }
    EXPECT_EQ(QuadAdornerEntity::PROP_TO_POINT_MAP.size(), 20u);
}

TEST(QuadAdornerTest, TooltipTextPlacementAndVisibility)
{
    // 1, 2, 3 m in feet: 3.2808, 6.5617, 9.8425.
    EXPECT_EQ(TooltipFormat(Vec3(1, 2, 3), false), QString("X: 3.28\nY: 6.56\nZ: 9.84"));
    EXPECT_EQ(TooltipFormat(Vec3(1, 2, 3), true), QString("X: 1.00\nY: 2.00\nZ: 3.00"));

    const QSize view(800, 600);
    const QSize tip(100, 50);
    EXPECT_EQ(TooltipPosition(QPoint(750, 580), tip, view), QPoint(695, 545)); // 800-100-5, 600-50-5
    EXPECT_EQ(TooltipPosition(QPoint(-30, -40), tip, view), QPoint(5, 5));
    EXPECT_EQ(TooltipPosition(QPoint(100, 200), tip, view), QPoint(120, 220));

    auto viewport = MakeViewport(false);
    auto adorner = std::make_shared<QuadAdornerEntity>(*viewport, Surface(4, 2), false, 1000.0);
    adorner->ShowTooltip(true, false, 2);
    EXPECT_EQ(adorner->tooltipPoint(), 2);
    ASSERT_TRUE(adorner->RebuildGeometry());
    EXPECT_EQ(adorner->tooltip()->text, QString("X: 13.12\nY: 0.00\nZ: 0.00")); // P2 = (4, 0, 0): 4 / 0.3048
    EXPECT_EQ(adorner->geometries().back().get(), static_cast<Geometry*>(adorner->tooltip().get()));
    adorner->ShowTooltip(true, true, 7);
    EXPECT_EQ(adorner->tooltipPoint(), 2);
    EXPECT_TRUE(adorner->metric());
    adorner->ShowTooltip(false, true, 3);
    EXPECT_EQ(adorner->tooltipPoint(), -1);
}

TEST(AdornerBaseTest, ScaleFloorNameAndLostViewport)
{
    auto viewport = MakeViewport(false);
    viewport->setPixelsPerMeter(0.05);
    auto surface = Surface(4, 2);
    auto adorner = std::make_shared<QuadAdornerEntity>(*viewport, surface, false, 1000.0);
    EXPECT_DOUBLE_EQ(adorner->scale(), 0.1);
    ASSERT_TRUE(adorner->RebuildGeometry());
    adorner->setDirty(false);
    adorner->setScale(0.05);
    EXPECT_DOUBLE_EQ(adorner->scale(), 0.1);
    EXPECT_TRUE(adorner->dirty());
    viewport->setPixelsPerMeter(25.0);
    EXPECT_DOUBLE_EQ(adorner->scale(), 25.0);

    auto orphan = std::make_shared<QuadAdornerEntity>(*viewport, nullptr, false, 1000.0);
    EXPECT_EQ(orphan->name(), "QuadAdornerEntity<nullptr>");
    EXPECT_FALSE(orphan->RebuildGeometry());
    EXPECT_EQ(adorner->name(), "QuadAdornerEntity<Floor>");

    // The view goes first: the adorner stays dirty and never rebuilds.
    viewport.reset();
    EXPECT_EQ(adorner->viewport(), nullptr);
    EXPECT_FALSE(adorner->RebuildGeometry());
    surface->setDirty(true);
    surface->setDirty(false); // reaches the adorner through dirtyChanged
    EXPECT_TRUE(adorner->dirty());
}

// ---- listener plane ------------------------------------------------------------

TEST(ListenerPlaneAdornerTest, EdgeOnCases)
{
    auto side = MakeViewport(true);
    auto plan = MakeViewport(false);
    // Floor 10 m x 2 m tilted about x so that its normal leans by sin(a) toward the
    // side view's forward axis (0, 1, 0): |N . F| = sin(a).
    auto tilted = [](double sinA) {
        const double cosA = std::sqrt(1.0 - sinA * sinA);
        return std::make_shared<QuadEntity>("Floor", Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 2 * cosA, 2 * sinA),
                                            Vec3(0, 2 * cosA, 2 * sinA), 1.2, 0.0, QColor(0, 0, 255));
    };
    struct Case
    {
        const char* name;
        bool sideView;
        double sinA;
        bool enabled, visible;
        bool drawn;
    } cases[] = {
        {"side view, level", true, 0.0, true, true, true},
        {"plan view, level", false, 0.0, true, true, false},
        {"tilted 0.0009", true, 0.0009, true, true, true},
        {"tilted 0.0011", true, 0.0011, true, true, false},
        {"height disabled", true, 0.0, false, true, false},
        {"surface hidden", true, 0.0, true, false, false},
    };
    for (const Case& c : cases) {
        auto surface = tilted(c.sinA);
        surface->setListenerHeightEnabled(c.enabled);
        surface->setVisible(c.visible);
        auto adorner = std::make_shared<ListenerPlaneAdorner>(c.sideView ? *side : *plan, surface, 1000.0);
        ASSERT_TRUE(adorner->RebuildGeometry()) << c.name;
        EXPECT_EQ(adorner->geometries().size(), c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(adorner->boundingBox().IsEmpty(), !c.drawn) << c.name;
    }

    // Level floor in the side view: W1 (0, 0) and W4 (0, 2) share the left screen x, the
    // first is kept; W2 (10, 0) and W3 (10, 2) share the right one, the last is taken.
    auto floor = tilted(0.0);
    auto adorner = std::make_shared<ListenerPlaneAdorner>(*side, floor, 1000.0);
    ASSERT_TRUE(adorner->RebuildGeometry());
    EXPECT_EQ(adorner->lineStart(), Vec3(0, 0, 1.2));
    EXPECT_EQ(adorner->lineEnd(), Vec3(10, 2, 1.2));
    const math::BBox box = adorner->boundingBox();
    EXPECT_EQ(box.Min(), Vec3(0, 0, 1.2));
    EXPECT_EQ(box.Max(), Vec3(10, 2, 1.2));
    EXPECT_EQ(adorner->name(), "ListenerPlaneAdorner<Floor>");

    // Three corners on one line give no plane normal, which passes as edge-on even from above.
    auto line = std::make_shared<QuadEntity>("Line", Vec3(0, 0, 0), Vec3(5, 0, 0), Vec3(10, 0, 0), Vec3(10, 0, 0), 1.0,
                                             0.0, QColor(0, 0, 255));
    auto fromAbove = std::make_shared<ListenerPlaneAdorner>(*plan, line, 1000.0);
    ASSERT_TRUE(fromAbove->RebuildGeometry());
    EXPECT_EQ(fromAbove->geometries().size(), 1u);
}

// ---- loudspeaker adorners --------------------------------------------------------

// A box x -0.1 .. 0.1, y -0.2 .. 0.2, z 0 .. 3 (top and bottom faces).
Vec3 SlimBox(int quad, int corner, bool& edge)
{
    static const Vec3 faces[2][4] = {
        {{-0.1, -0.2, 3}, {0.1, -0.2, 3}, {0.1, 0.2, 3}, {-0.1, 0.2, 3}},
        {{-0.1, -0.2, 0}, {0.1, -0.2, 0}, {0.1, 0.2, 0}, {-0.1, 0.2, 0}},
    };
    edge = true;
    return faces[quad][corner];
}

void ExpectCornersAt(const std::array<Vec3, 4>& corners, double x, double y)
{
    for (const Vec3& c : corners) {
        EXPECT_NEAR(std::fabs(c.x), x, 1e-9);
        EXPECT_NEAR(std::fabs(c.y), y, 1e-9);
    }
}

TEST(SpeakerAdornerTest, SelectionRectangleAndPickQuadFromAbove)
{
    auto viewport = MakeViewport(false);
    auto speaker = std::make_shared<SpeakerEntity>("Box", Vec3(), 0.0, 0.0, 2, SlimBox);
    speaker->setDirty(false);
    auto selection = std::make_shared<SpeakerAdornerEntity>(*viewport, speaker, false, 1000.0);
    auto lines = std::make_shared<SpeakerLinesAdornerEntity>(*viewport, speaker, false, 1000.0);
    ASSERT_TRUE(selection->RebuildGeometry());
    ASSERT_TRUE(lines->RebuildGeometry());
    ExpectCornersAt(selection->corners(), 0.3, 0.4);  // 10 px = 0.2 m around the box
    ExpectCornersAt(lines->corners(), 0.16, 0.26);    // 3 px = 0.06 m
    EXPECT_NEAR(selection->corners()[0].z, 1000.0, 1e-9);

    for (const auto& adorner : {EntityPtr(selection), EntityPtr(lines)}) {
        const auto hit = adorner->HitTest(Down(0.15, 0.25), adorner, 50.0);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->handleId, Body);
        EXPECT_EQ(hit->entity, EntityPtr(speaker));
    }
    EXPECT_TRUE(selection->HitTest(Down(0.15, 0.25), selection, 50.0));
    EXPECT_FALSE(lines->HitTest(Down(0.2, 0.3), lines, 50.0));
    // A ray starting on the quad's plane hits at t = 0, below 1e-6: no hit.
    EXPECT_FALSE(selection->HitTest(math::Ray(Vec3(0, 0, 1000), Vec3(0, 0, -1)), selection, 50.0));
    EXPECT_EQ(selection->name(), "SpeakerAdornerEntity<Box>");
}

TEST(SpeakerAdornerTest, ClippingHandlesZeroDirectionComponents)
{
    struct Case
    {
        const char* name;
        Vec3 p0, p1;
        bool inside;
        Vec3 clipped0, clipped1;
    } cases[] = {
        {"along x through the box", {-5, 5, 5}, {15, 5, 5}, true, {0, 5, 5}, {10, 5, 5}},
        {"along x beside the box", {-5, 20, 5}, {15, 20, 5}, false, {-5, 20, 5}, {15, 20, 5}},
        {"along z through the box", {5, 5, -5}, {5, 5, 15}, true, {5, 5, 0}, {5, 5, 10}},
        {"inside, untouched", {1, 1, 1}, {2, 1, 1}, true, {1, 1, 1}, {2, 1, 1}},
        {"a point inside", {5, 5, 5}, {5, 5, 5}, true, {5, 5, 5}, {5, 5, 5}},
        {"a point outside", {5, 5, 11}, {5, 5, 11}, false, {5, 5, 11}, {5, 5, 11}},
        {"diagonal crossing a corner", {-5, 5, 5}, {5, 15, 5}, true, {-5 + 5, 5 + 5, 5}, {0, 10, 5}},
        {"wholly before the box", {-20, 5, 5}, {-10, 5, 5}, false, {-20, 5, 5}, {-10, 5, 5}},
    };
    for (const Case& c : cases) {
        math::BBox box(0, 0, 0, 10, 10, 10);
        Vec3 a = c.p0;
        Vec3 b = c.p1;
        EXPECT_EQ(SpeakerLinesAdornerEntity::ClipLineToViewBBox(a, b, box), c.inside) << c.name;
        EXPECT_TRUE(a.IsFinite() && b.IsFinite()) << c.name;
        EXPECT_EQ(a, c.clipped0) << c.name;
        EXPECT_EQ(b, c.clipped1) << c.name;
    }
}

// ---- beam adorner -----------------------------------------------------------------

class BeamAdornerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        array->setDirty(false);
        ASSERT_NEAR(array->localBox().Max().z, 3.0, 1e-12);
        for (int k = 0; k < 2; ++k)
            Aim(k, 10.0, 0.0, 10.0, 0.0);
    }

    void Aim(int beam, double topDistance, double topAngle, double bottomDistance, double bottomAngle)
    {
        Beam* b = array->beam(beam);
        b->setTopRearDistance(topDistance);
        b->setTopRearAngle(topAngle);
        b->setBottomFrontDistance(bottomDistance);
        b->setBottomFrontAngle(bottomAngle);
    }

    std::shared_ptr<BeamSpeakerAdornerEntity> Adorner(bool sideView)
    {
        auto adorner = std::make_shared<BeamSpeakerAdornerEntity>(sideView ? *side : *plan, array, sideView, 1000.0);
        adorner->SetColor(QColor(0, 0, 0));
        adorner->setUnselectedBeamColor(QColor(170, 170, 170));
        adorner->setBoundingQuadColor(QColor(181, 181, 181));
        EXPECT_TRUE(adorner->RebuildGeometry());
        return adorner;
    }

    std::unique_ptr<Viewport> side = MakeViewport(true);
    std::unique_ptr<Viewport> plan = MakeViewport(false);
    std::shared_ptr<BeamSpeakerEntity> array =
        std::make_shared<BeamSpeakerEntity>("Array", Vec3(), 1, 2, 2, 0.0, 0.0, SlimBox);
};

TEST_F(BeamAdornerTest, AimingPointsAndHandles)
{
    // 15 m at -10 degrees from the top (z = 3): 15 cos 10 = 14.77212, 3 - 15 sin 10 = 0.39528;
    // the selected beam is lifted 1.1 x 1000 m toward the viewer (-y).
    Aim(0, 15.0, -10.0 * M_PI / 180.0, 10.0, 0.0);
    auto adorner = Adorner(true);
    const Vec3 top = adorner->topRearPt(0);
    EXPECT_NEAR(top.x, 14.77212, 1e-4);
    EXPECT_NEAR(top.y, -1100.0, 1e-9);
    EXPECT_NEAR(top.z, 0.39528, 1e-4);
    EXPECT_EQ(adorner->topRearPt(2), Vec3());
    // Selected beam 0: two handles of 6 px = 0.12 m, picked within 0.144 m.
    ASSERT_EQ(adorner->handleHits().size(), 2u);
    EXPECT_EQ(adorner->handleHits()[0].detail, Beam1TopRear);
    EXPECT_EQ(adorner->handleHits()[1].detail, Beam1BottomFront);
    EXPECT_NEAR(adorner->handleHits()[0].radius, 0.144, 1e-12);
    const auto hit = adorner->HitTest(Along(top.x + 0.1, top.z), adorner, 50.0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->handleId, Beam1TopRear);
    EXPECT_EQ(hit->entity, EntityPtr(adorner));

    // No top/rear distance: no point, no handle, no steering line.
    Aim(0, 0.0, 0.0, 10.0, 0.0);
    adorner = Adorner(true);
    EXPECT_EQ(adorner->topRearPt(0), Vec3());
    EXPECT_EQ(adorner->steeringPt(0), Vec3());
    ASSERT_EQ(adorner->handleHits().size(), 1u);
    EXPECT_EQ(adorner->handleHits()[0].detail, Beam1BottomFront);

    // Locked: beams drawn, no handles, lines still pick their beam. The top/rear line of
    // beam 0 runs from (0, 3) to (10, 3); (5, 3.05) is 0.05 m off, within 5 px = 0.1 m.
    Aim(0, 10.0, 0.0, 10.0, 0.0);
    array->setLocked(true);
    adorner = Adorner(true);
    EXPECT_TRUE(adorner->handleHits().empty());
    array->setNumBeams(1);
    adorner = Adorner(true);
    const auto line = adorner->HitTest(Along(5.0, 3.05), adorner, 50.0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->handleId, Beam1Lines);
    EXPECT_FALSE(adorner->HitTest(Along(5.0, 3.2), adorner, 50.0));
}

TEST_F(BeamAdornerTest, HighlightRingsTheFieldsHandle)
{
    array->setSelectedBeam(1);
    auto adorner = Adorner(true);
    using P = BeamSpeakerAdornerEntity::PointId;
    adorner->setHighlight(Field::Beam_TopRearAngle2);
    EXPECT_TRUE(adorner->PointIsHighlighted(P::TopRear2));
    for (P p : {P::TopRear1, P::BottomFront1, P::BottomFront2})
        EXPECT_FALSE(adorner->PointIsHighlighted(p)) << p;
    adorner->setHighlight(Field::Quad_P1X);
    for (P p : {P::TopRear1, P::BottomFront1, P::TopRear2, P::BottomFront2})
        EXPECT_FALSE(adorner->PointIsHighlighted(p)) << p;
    ASSERT_EQ(adorner->handleHits().size(), 2u);
    EXPECT_EQ(adorner->handleHits()[0].detail, Beam2TopRear);
}

TEST_F(BeamAdornerTest, SteeringLineMeetsTheAimingSegmentOrIsLeftOut)
{
    // Aiming points (10, 3) and (10, 0); the steering ray from the centre (0, 1.5).
    struct Case
    {
        double steering;
        bool drawn;
        double z; // where it meets x = 10: 1.5 + 10 tan(s)
    } cases[] = {
        {0.0, true, 1.5},
        {0.1, true, 1.5 + 10 * std::tan(0.1)},
        // tan 0.3 = 0.3093 reaches x = 10 at z = 4.59; the end (10, 3) lies
        // 10 sin 0.3 - 1.5 cos 0.3 = 1.52 m from the ray: 1 m or more, no line.
        {0.3, false, 0.0},
    };
    for (const Case& c : cases) {
        array->beam(0)->setSteering(c.steering);
        auto adorner = Adorner(true);
        const Vec3 p = adorner->steeringPt(0);
        if (!c.drawn) {
            EXPECT_EQ(p, Vec3()) << c.steering;
            continue;
        }
        EXPECT_NEAR(p.x, 10.0, 1e-4) << c.steering;
        EXPECT_NEAR(p.z, c.z, 1e-4) << c.steering;
    }
}

TEST_F(BeamAdornerTest, RakedFloorOutlineLeavesOutEqualNeighbours)
{
    auto outlineVertices = [this](const Vec3& p3) {
        Beam* beam = array->beam(0);
        beam->setAlgorithm(Beam::RakedFloor);
        beam->setBottomBoundingArea(Vec3(1, 0, 0), Vec3(2, 0, 0), p3, Vec3(3, 1, 0), Vec3(1, 1, 0));
        auto adorner = Adorner(true);
        auto last = std::dynamic_pointer_cast<opengl::GeometryGL>(adorner->geometries().back());
        return last ? last->vertexData_.size() : 0u;
    };
    const auto five = outlineVertices(Vec3(3, 0.5, 0));
    const auto four = outlineVertices(Vec3(3, 1, 0)); // P3 = P4
    ASSERT_GT(five, 0u);
    EXPECT_EQ(four * 5, five * 4);

    // On the beam that is not selected a raked floor draws no outline.
    array->setSelectedBeam(1);
    auto adorner = Adorner(true);
    EXPECT_EQ(adorner->geometries().size(), 2u); // the selection rectangle and the beam lines
}

TEST_F(BeamAdornerTest, OverlappingBeamsReportTheOtherBeam)
{
    for (int selected : {0, 1}) {
        array->setSelectedBeam(selected);
        auto adorner = Adorner(true);
        const auto hit = adorner->HitTest(Along(5.0, 3.0), adorner, 50.0);
        ASSERT_TRUE(hit) << selected;
        EXPECT_EQ(hit->handleId, selected == 0 ? Beam2Lines : Beam1Lines);
    }
}

TEST_F(BeamAdornerTest, PlanViewShowsOnlyTheSelection)
{
    auto adorner = Adorner(false);
    EXPECT_TRUE(adorner->handleHits().empty());
    EXPECT_EQ(adorner->geometries().size(), 1u);
    const auto body = adorner->HitTest(Down(0.0, 0.0), adorner, 50.0);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->handleId, Body);
    EXPECT_FALSE(adorner->HitTest(Down(5.0, 0.0), adorner, 50.0));
}

} // namespace
} // namespace orvale::view
