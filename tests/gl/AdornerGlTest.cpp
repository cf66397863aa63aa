// A shown side view with a selected wall's corner handles and an array's beam
// adorner, drawn by the real renderer. World (x, z) lands on pixel (200 + 50x, 150 - 50z)
// of the 400 x 300 view; the scene shows inside the grid, x from about -2.6 to 3 m.

#include "GlTestWidget.h"

#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerAdornerEntity.h"
#include "src/views/Render/Renderer.h"
#include "src/views/Render/VenueView3D.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvale::view {
namespace {

using math::Vec3;

Vec3 ModuleCorner(int quad, int corner, bool&)
{
    static const Vec3 faces[2][4] = {
        {{-0.2, -0.2, 0}, {0.2, -0.2, 0}, {0.2, 0.2, 0}, {-0.2, 0.2, 0}},
        {{-0.2, -0.2, -1}, {0.2, -0.2, -1}, {0.2, 0.2, -1}, {-0.2, 0.2, -1}},
    };
    return faces[quad][corner];
}

QPoint Pixel(double x, double z)
{
    return QPoint(static_cast<int>(200 + 50 * x), static_cast<int>(150 - 50 * z));
}

bool Near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(AdornerGlTest, SideViewWithSurfaceHandlesAndBeamAdorner)
{
    VenueView3D view;
    view.resize(400, 300);
    view.viewport().camera().lookFrom(Vec3(0, -1, 0), Vec3(), Vec3(0, 0, 1), 5000.0);
    view.SetGridLabels("X (m)", "Z (m)", "SIDE VIEW");
    ASSERT_TRUE(gl_test::ShowAndWait(view)) << "no OpenGL context";

    // A wall 2 m wide and 2 m high facing the view, and an array 1 m high at x = 0.5.
    const QColor red(255, 0, 0);
    const QColor yellow(255, 255, 0);
    auto wall = std::make_shared<QuadEntity>("Wall", Vec3(-3, 0, 0), Vec3(-1, 0, 0), Vec3(-1, 0, 2), Vec3(-3, 0, 2),
                                             1.2, 0.0, red);
    wall->setTransparent(false);
    auto array = std::make_shared<BeamSpeakerEntity>("Array", Vec3(0.5, 0, 1), 1, 1, 2, 0.0, 0.0, ModuleCorner);
    array->setUnselectedColor(QColor(0, 0, 255));
    // Top/rear aim 1.8 m straight ahead of the top (0.5, 1) -> (2.3, 1); bottom/front from
    // (0.5, 0) -> (2.3, 0).
    Beam* beam = array->beam(0);
    beam->setTopRearDistance(1.8);
    beam->setTopRearAngle(0.0);
    beam->setBottomFrontDistance(1.8);
    beam->setBottomFrontAngle(0.0);
    auto handles = std::make_shared<QuadAdornerEntity>(view.viewport(), wall, true, 1000.0);
    auto beams = std::make_shared<BeamSpeakerAdornerEntity>(view.viewport(), array, true, 1000.0);
    beams->SetColor(yellow);
    beams->setUnselectedBeamColor(QColor(170, 170, 170));
    view.addEntity(wall);
    view.addEntity(array);
    view.addEntity(handles);
    view.addEntity(beams);

    view.doRedrawIfNeeded();
    const QImage image = view.grabFramebuffer();
    gl_test::SaveScreenshot(image, "side_view_adorners");
    EXPECT_FALSE(handles->dirty());
    EXPECT_FALSE(beams->dirty());

    // The wall's top-right corner handle (5 px disc) reaches beyond the wall.
    const QPoint corner = Pixel(-1, 2);
    EXPECT_TRUE(Near(image.pixelColor(corner + QPoint(3, -2)), red)) << "corner handle";
    EXPECT_FALSE(Near(image.pixelColor(corner + QPoint(8, -8)), red)) << "beyond the handle";
    EXPECT_TRUE(Near(image.pixelColor(Pixel(-2, 1)), QColor(128, 128, 128))) << "wall fill";
    // The top/rear handle (6 px disc) at (2.3, 1), and the dashed aim line before it.
    EXPECT_TRUE(Near(image.pixelColor(Pixel(2.3, 1) + QPoint(2, 4)), yellow)) << "aim handle";
    int onLine = 0;
    for (int x = Pixel(1.2, 1).x(); x < Pixel(2.0, 1).x(); ++x)
        onLine += Near(image.pixelColor(x, Pixel(0, 1).y()), yellow) ? 1 : 0;
    // Dashes 6.25 px drawn, 3.125 px left out along 40 px: about two thirds drawn.
    EXPECT_GT(onLine, 15) << "aim line";
    EXPECT_LT(onLine, 40) << "aim line is dashed";
}

TEST(AdornerGlTest, PlanViewWithSurfaceHandlesAndThrowLines)
{
    VenueView3D view;
    view.resize(400, 300);
    view.viewport().camera().lookFrom(Vec3(0, 0, 1), Vec3(), Vec3(0, 1, 0), 5000.0);
    view.SetGridLabels("X (m)", "Y (m)", "PLAN VIEW");
    ASSERT_TRUE(gl_test::ShowAndWait(view)) << "no OpenGL context";

    // In plan, world (x, y) lands on pixel (200 + 50x, 150 - 50y).
    const QColor green(0, 200, 0);
    auto floor = std::make_shared<QuadEntity>("Floor", Vec3(-2, -1, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), Vec3(-2, 1, 0),
                                              1.2, 0.0, green);
    floor->setTransparent(false);
    auto array = std::make_shared<BeamSpeakerEntity>("Array", Vec3(1, 0, 1), 1, 1, 2, 0.0, 0.0, ModuleCorner);
    auto handles = std::make_shared<QuadAdornerEntity>(view.viewport(), floor, false, 1000.0);
    auto selection = std::make_shared<SpeakerAdornerEntity>(view.viewport(), array, false, 1000.0);
    selection->SetColor(QColor(255, 255, 0));
    view.addEntity(floor);
    view.addEntity(array);
    view.addEntity(handles);
    view.addEntity(selection);
    view.doRedrawIfNeeded();
    const QImage image = view.grabFramebuffer();
    gl_test::SaveScreenshot(image, "plan_view_adorners");

    // The rotation handle: 9 px to the right of the P2-P3 midpoint (0, 0), 3 px radius.
    EXPECT_TRUE(Near(image.pixelColor(Pixel(0, 0) + QPoint(9, 0)), green)) << "rotation handle";
    EXPECT_FALSE(Near(image.pixelColor(Pixel(0, 0) + QPoint(14, 0)), green)) << "beyond the rotation handle";
    // The aim line runs from the array's front along +x at y = 0; dashes of 8 px and 4 px.
    int onLine = 0;
    for (int x = Pixel(1.6, 0).x(); x < Pixel(2.6, 0).x(); ++x)
        onLine += Near(image.pixelColor(x, Pixel(0, 0).y()), QColor(255, 255, 0)) ? 1 : 0;
    EXPECT_GT(onLine, 20) << "aim line";
    EXPECT_LT(onLine, 50) << "aim line is dashed";
}

} // namespace
} // namespace orvale::view
