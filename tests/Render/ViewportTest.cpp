// Viewport and camera: every expected number below is worked out by hand from the
// view's size, its scale and the camera, not taken from the code.

#include "src/views/Render/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvale::view {
namespace {

using math::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The speaker tab's side view: looking along +y with +z up.
void MakeSideView(Viewport& v)
{
    v.camera().lookFrom(Vec3(0, -1, 0), Vec3(0, 0, 0), Vec3(0, 0, 1), 5000.0);
    v.UpdateScaling();
}

TEST(ViewportTest, NewViewportLooksDownFromOneMetre)
{
    Viewport v;
    EXPECT_EQ(v.pixelsPerMeter(), 50.0);
    EXPECT_EQ(v.width(), 100);
    EXPECT_EQ(v.height(), 100);
    EXPECT_FALSE(v.hasAnchor());
    ExpectNear(v.camera().position(), Vec3(0, 0, 1));
    ExpectNear(v.camera().worldForward(), Vec3(0, 0, -1));
    ExpectNear(v.camera().worldUp(), Vec3(0, 1, 0));
    ExpectNear(v.camera().worldRight(), Vec3(1, 0, 0));

    // 100 pixels at 50 per metre: 2 m across, so the x and y scales are 2 / 2 = 1.
    const math::Mat4& p = v.projection();
    EXPECT_DOUBLE_EQ(p(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(p(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(p(2, 2), -0.00020000002000000202);
    EXPECT_DOUBLE_EQ(p(2, 3), -1.00000020000002);
    EXPECT_DOUBLE_EQ(p(0, 3), 0.0);

    // The view volume: 2 m square around the camera, from 5000 m behind the camera
    // plane (z = 5001) to 20000 m along the rays (z = -14999).
    ExpectNear(v.boundingBox().Min(), Vec3(-1, -1, -14999));
    ExpectNear(v.boundingBox().Max(), Vec3(1, 1, 5001));
}

TEST(ViewportTest, PickRaysAndScreenPointsOfAPlanView)
{
    Viewport v;
    v.Resize(200, 100);
    // Pixel (x, y) is world ((x - 100) / 50, (50 - y) / 50), origins 5000 m behind z = 1.
    const struct
    {
        int x, y;
        Vec3 origin;
    } rays[] = {
        {100, 50, Vec3(0, 0, 5001)}, {0, 0, Vec3(-2, 1, 5001)}, {200, 100, Vec3(2, -1, 5001)},
        {125, 75, Vec3(0.5, -0.5, 5001)},
    };
    for (const auto& r : rays) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
        const math::Ray ray = v.ScreenCoordToRay(r.x, r.y);
        ExpectNear(ray.Origin(), r.origin);
        ExpectNear(ray.Direction(), Vec3(0, 0, -1));
    }

    const struct
    {
        Vec3 world;
        QPoint pixel;
    } points[] = {
        {Vec3(0, 0, 0), QPoint(100, 50)},
        {Vec3(1, 1, 0), QPoint(150, 0)},
        {Vec3(0.5, -0.5, -30), QPoint(125, 75)}, // depth is dropped
        // (-0.7, 3.9) pixels truncate towards zero: (0, 3).
        {Vec3((-0.7 - 100) / 50, (50 - 3.9) / 50, 0), QPoint(0, 3)},
        {Vec3((10.6 - 100) / 50, (50 - 20.2) / 50, 0), QPoint(10, 20)},
        // Far off the screen: the pixel stops at the int range.
        {Vec3(1e12, -1e12, 0), QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::max())},
        {Vec3(-1e12, 1e12, 0), QPoint(std::numeric_limits<int>::min(), std::numeric_limits<int>::min())},
        {Vec3(std::numeric_limits<double>::quiet_NaN(), 0, 0), QPoint(0, 0)}, // NaN spreads to both
    };
    for (const auto& p : points)
        EXPECT_EQ(v.WorldToScreen(p.world), p.pixel) << p.world;
}

TEST(ViewportTest, ZoomTakesAtLeastATinyScaleAndAlwaysNotifies)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double requested;
        bool notifies;
        double stored;
    } cases[] = {
        {0.0, false, 50.0}, {-3.0, true, 0.001}, {nan, true, 0.001}, {50.0, true, 50.0}, {200.0, true, 200.0},
        // Beyond a micrometre per pixel the pick and screen mappings stop being invertible.
        {1.0e6, true, 1.0e6}, {1.0e300, false, 50.0}, {std::numeric_limits<double>::infinity(), false, 50.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        Viewport v;
        v.setInitialCameraPosition(Vec3(), Vec3(0.5, 0.5, 0.5));
        std::vector<double> signalled;
        QObject::connect(&v, &Viewport::pixelsPerMeterChanged, &v, [&](double ppm) { signalled.push_back(ppm); });
        v.setPixelsPerMeter(c.requested);
        EXPECT_EQ(v.pixelsPerMeter(), c.stored);
        ASSERT_EQ(signalled.size(), c.notifies ? 1u : 0u);
        if (c.notifies) {
            EXPECT_EQ(signalled[0], c.stored);
            EXPECT_FALSE(v.hasAnchor());
        } else {
            EXPECT_TRUE(v.hasAnchor());
        }
    }

    // 200 pixels per metre on a 100-pixel view: 0.5 m across.
    Viewport v;
    v.setPixelsPerMeter(200.0);
    ExpectNear(v.ScreenCoordToRay(0, 0).Origin(), Vec3(-0.25, 0.25, 5001));
}

TEST(ViewportTest, AnchorPlacesTheOriginUntilTheViewIsMoved)
{
    Viewport v;
    v.Resize(0, 0);
    EXPECT_EQ(v.projection(), math::Mat4()) << "a zero-size view has the identity projection";
    v.setInitialCameraPosition(Vec3(0, 0, 0), Vec3(0.15, 0.5, 0.2));
    {
        SCOPED_TRACE("too narrow: only stored");
        ExpectNear(v.camera().position(), Vec3(0, 0, 1));
    }

    // 800 x 600 at 50 per metre is 16 m x 12 m: the camera sits 16 * (0.5 - 0.15) =
    // 5.6 m right of the origin and level with it; its height is untouched.
    v.Resize(800, 600);
    ExpectNear(v.camera().position(), Vec3(5.6, 0, 1));
    EXPECT_EQ(v.WorldToScreen(Vec3(0, 0, 0)), QPoint(120, 300));

    v.Resize(400, 300); // applied again: 8 m * 0.35
    ExpectNear(v.camera().position(), Vec3(2.8, 0, 1));

    v.camera().setChanged(false);
    int boxes = 0;
    QObject::connect(&v, &Viewport::boundingBoxChanged, &v, [&] { ++boxes; });
    v.MoveCamera(Vec3(0, 0, 0));
    EXPECT_FALSE(v.hasAnchor());
    EXPECT_FALSE(v.camera().changed());
    EXPECT_EQ(boxes, 0);

    v.Resize(800, 600); // forgotten: the camera stays
    ExpectNear(v.camera().position(), Vec3(2.8, 0, 1));

    v.MoveCamera(Vec3(1, -1, 0));
    ExpectNear(v.camera().position(), Vec3(3.8, -1, 1));
    EXPECT_TRUE(v.camera().changed());
    ExpectNear(v.boundingBox().Min(), Vec3(3.8 - 8, -1 - 6, -14999));
}

TEST(ViewportTest, SideCameraQuaternionAndAxes)
{
    Camera camera;
    camera.lookFrom(Vec3(0, -1, 0), Vec3(0, 0, 0), Vec3(0, 0, 1), 5000.0);
    ExpectNear(camera.position(), Vec3(0, -5000, 0));
    // A quarter turn about x: (cos 45, sin 45, 0, 0).
    const double h = std::sqrt(0.5);
    const Camera::Quaternion q = camera.orientation();
    EXPECT_NEAR(q[0], h, 1e-12);
    EXPECT_NEAR(q[1], h, 1e-12);
    EXPECT_NEAR(q[2], 0.0, 1e-12);
    EXPECT_NEAR(q[3], 0.0, 1e-12);
    ExpectNear(camera.worldForward(), Vec3(0, 1, 0));
    ExpectNear(camera.worldUp(), Vec3(0, 0, 1));
    ExpectNear(camera.worldRight(), Vec3(1, 0, 0));
    // World to camera: the point 10 m in front of the eye is at camera z = -10.
    ExpectNear(camera.matrix().TransformPoint(Vec3(0, -4990, 0)), Vec3(0, 0, -10));

    // Straight down, and with the eye on the target: the identity orientation.
    const struct
    {
        Vec3 eye, target;
    } identities[] = {{Vec3(0, 0, 10), Vec3(0, 0, 0)}, {Vec3(3, 3, 3), Vec3(3, 3, 3)}};
    for (const auto& c : identities) {
        Camera other;
        other.lookAt(c.eye, c.target, Vec3(0, 1, 0));
        EXPECT_EQ(other.orientation(), (Camera::Quaternion{1, 0, 0, 0}));
        ExpectNear(other.position(), c.eye);
    }
    // A zero direction puts the eye on the target.
    Camera onTarget;
    onTarget.lookFrom(Vec3(), Vec3(1, 2, 3), Vec3(0, 0, 1), 100.0);
    ExpectNear(onTarget.position(), Vec3(1, 2, 3));
    EXPECT_EQ(onTarget.orientation(), (Camera::Quaternion{1, 0, 0, 0}));
}

TEST(ViewportTest, SideViewPicksAlongY)
{
    Viewport v;
    v.Resize(800, 600);
    v.setPixelsPerMeter(100.0);
    MakeSideView(v);
    // 8 m x 6 m around the eye at (0, -5000, 0); rays start 5000 m further back.
    const math::Ray ray = v.ScreenCoordToRay(0, 0);
    ExpectNear(ray.Origin(), Vec3(-4, -10000, 3), 1e-6);
    ExpectNear(ray.Direction(), Vec3(0, 1, 0));
    EXPECT_EQ(v.WorldToScreen(Vec3(1, 0, -1)), QPoint(500, 400));
}

TEST(ViewportTest, RelativePanMovesByHalfScreens)
{
    // Side view 800 x 600 at 100 per metre: half screens are 4 m wide and 3 m high.
    Viewport side;
    side.Resize(800, 600);
    side.setPixelsPerMeter(100.0);
    MakeSideView(side);
    const Vec3 start = side.camera().position();
    const math::BBox box = side.boundingBox();
    side.relativePan(1, 0);
    ExpectNear(side.camera().position(), start + Vec3(4, 0, 0), 1e-6);
    EXPECT_EQ(side.boundingBox(), box) << "updated only by the next UpdateScaling";
    side.relativePan(0, 1);
    ExpectNear(side.camera().position(), start + Vec3(4, 0, 3), 1e-6);

    // Plan view: no depth extent on screen, so the vertical term vanishes.
    Viewport plan;
    plan.Resize(800, 600);
    plan.relativePan(0, 1);
    ExpectNear(plan.camera().position(), Vec3(0, 0, 1));
}

} // namespace
} // namespace orvale::view
