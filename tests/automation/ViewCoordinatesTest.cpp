// World and pixel coordinates, cameras and the grid rectangle of the views through the
// automation object. Expected pixels are worked out by hand from the orthographic
// mapping: px = w/2 + (q - P).r * ppm, py = h/2 - (q - P).u * ppm, truncated toward 0.
#include "automation/AutomationTestSupport.h"

#include "src/views/Render/GridEntity.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvale::automation_test {
namespace {

using ViewCoordinatesTest = AutomationFixture;

QString Point(double x, double y, double z)
{
    return QStringLiteral("{\"x\":%1,\"y\":%2,\"z\":%3}").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17).arg(z, 0, 'g', 17);
}

QString Pixel(int x, int y)
{
    return QStringLiteral("{\"x\":%1,\"y\":%2}").arg(x).arg(y);
}

TEST_F(ViewCoordinatesTest, WorldPointsMapToPixelsAndBackAcrossTheView)
{
    struct Row
    {
        const char* view;
        math::Vec3 world;
        int px, py;
    };
    // Plan: 800 x 600 at 50 px/m, camera over the origin, right +x, up +y.
    // Side: 600 x 400 at 20 px/m, camera at y -5000, right +x, up +z.
    // Points a quarter pixel off the pixel grid, so that truncation is unambiguous.
    const std::vector<Row> rows = {
        {"openGLPlan", {2.005, 0.995, 0}, 500, 250},      // 500.25, 250.25
        {"openGLPlan", {1.234, -2.345, 7}, 461, 417},     // 461.7, 417.25
        {"openGLPlan", {-7.995, 5.995, 3}, 0, 0},         // top-left corner
        {"openGLPlan", {-8.01, 6.01, 0}, 0, 0},           // -0.5 truncates to 0, not -1
        {"openGLPlan", {-9.995, -7.005, 0}, -99, 650},    // outside: -99.75, 650.25
        {"openGLPlan", {7.99, -5.99, -40}, 799, 599},     // 799.5, 599.5
        {"openGLSide", {3.0125, 100, 1.9875}, 360, 160},  // depth along the view is ignored
        {"openGLSide", {-2.4875, -7, -1.2125}, 250, 224}, // 250.25, 224.25
        {"openGLSideSpkr", {14.9875, 0, 10.0125}, 599, 0},
        {"openGLPlanSpkr", {0.005, -0.005, 0}, 400, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.view) + " " + Point(row.world.x, row.world.y, row.world.z).toStdString());
        const QString pixel = Text("worldToRealCordinates", row.view, Point(row.world.x, row.world.y, row.world.z));
        ASSERT_EQ(pixel, Pixel(row.px, row.py));

        // Back through the pick ray: the point across the view within one pixel, 5000 m
        // behind the camera plane along the viewing direction.
        const view::VenueView3D* view = window->findChild<view::VenueView3D*>(row.view);
        const view::Camera& camera = view->viewport().camera();
        const double ppm = view->viewport().pixelsPerMeter();
        const QJsonObject back = Parse(Text("realToWorldCordinates", row.view, pixel));
        ASSERT_EQ(back.size(), 3);
        const math::Vec3 answer(back["x"].toDouble(), back["y"].toDouble(), back["z"].toDouble());
        const math::Vec3 offset = answer - row.world;
        EXPECT_NEAR(offset.Dot(camera.worldRight()), 0.0, 1.0 / ppm + 1e-9);
        EXPECT_NEAR(offset.Dot(camera.worldUp()), 0.0, 1.0 / ppm + 1e-9);
        EXPECT_NEAR((answer - camera.position()).Dot(camera.worldForward()), -5000.0, 1e-6);
    }
}

TEST_F(ViewCoordinatesTest, PixelsMapToTheWorldPointBehindTheCameraPlane)
{
    struct Row
    {
        const char* view;
        QString pixel;
        double x, y, z;
    };
    const std::vector<Row> rows = {
        // Plan: z is the camera height plus 5000.
        {"openGLPlan", Pixel(500, 250), 2.0, 1.0, 10000.0},
        {"openGLPlan", Pixel(0, 0), -8.0, 6.0, 10000.0},
        {"openGLPlan", Pixel(-100, 650), -10.0, -7.0, 10000.0},
        // Not whole numbers or not numbers read as 0; missing members too.
        {"openGLPlan", "{\"x\":10.5,\"y\":20}", -8.0, 5.6, 10000.0},
        {"openGLPlan", "{\"x\":\"400\",\"y\":300}", -8.0, 0.0, 10000.0},
        {"openGLPlan", "{\"y\":300}", -8.0, 0.0, 10000.0},
        {"openGLPlan", "{\"x\":4e10,\"y\":300}", -8.0, 0.0, 10000.0},
        // An array reads as an object without members.
        {"openGLPlan", "[400,300]", -8.0, 6.0, 10000.0},
        // Side: y is the camera's y less 5000.
        {"openGLSide", Pixel(360, 160), 3.0, -10000.0, 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.view) + " " + row.pixel.toStdString());
        const QJsonObject answer = Parse(Text("realToWorldCordinates", row.view, row.pixel));
        ASSERT_EQ(answer.keys(), (QStringList{"x", "y", "z"}));
        EXPECT_NEAR(answer["x"].toDouble(), row.x, 1e-9);
        EXPECT_NEAR(answer["y"].toDouble(), row.y, 1e-9);
        EXPECT_NEAR(answer["z"].toDouble(), row.z, 1e-9);
    }
}

TEST_F(ViewCoordinatesTest, SetCameraPosMovesOnlyAcrossTheViewAndZoomsWithinItsRange)
{
    // A side view turned 45 degrees, looking along (1, 1, 0): only z lies across it.
    auto* turned = MakeView(window->centralWidget(), "openGLTurned", 600, 400, 20.0);
    turned->viewport().camera().lookAt(math::Vec3(-3000, -3000, 1), math::Vec3(0, 0, 1), math::Vec3(0, 0, 1));
    const math::Vec3 turnedAt = turned->viewport().camera().position();

    struct Row
    {
        const char* view;
        const char* argument;
        math::Vec3 position;
        double ppm;
    };
    const std::vector<Row> rows = {
        {"openGLPlan", "{\"x\":1,\"y\":2,\"z\":99}", {1, 2, 5000}, 50},
        {"openGLPlan", "{\"x\":-3.5,\"y\":0.25,\"ppm\":0.02}", {-3.5, 0.25, 5000}, 50},
        {"openGLPlan", "{\"ppm\":500}", {0, 0, 5000}, 50},
        {"openGLPlan", "{\"ppm\":0.021}", {0, 0, 5000}, 0.021},
        {"openGLPlan", "{\"x\":1,\"ppm\":499}", {1, 0, 5000}, 499},
        {"openGLPlan", "{\"x\":\"1\",\"y\":true,\"ppm\":\"80\"}", {0, 0, 5000}, 499},
        {"openGLSide", "{\"x\":4,\"y\":7,\"z\":3}", {4, -5000, 3}, 20},
        {"openGLSide", "{\"x\":4,\"y\":7,\"z\":3,\"ppm\":-30}", {4, -5000, 3}, 20},
        {"openGLTurned", "{\"x\":4,\"y\":7,\"z\":3}", {turnedAt.x, turnedAt.y, 3}, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.view) + " " + row.argument);
        const view::VenueView3D* view = window->findChild<view::VenueView3D*>(row.view);
        QSignalSpy zoomed(&view->viewport(), &view::Viewport::pixelsPerMeterChanged);
        const double ppmBefore = view->viewport().pixelsPerMeter();
        const QJsonObject reply = Parse(Text("setCameraPos", row.view, row.argument));
        ASSERT_EQ(reply.keys(), (QStringList{"ppm", "x", "y", "z"}));
        EXPECT_NEAR(reply["x"].toDouble(), row.position.x, 1e-9);
        EXPECT_NEAR(reply["y"].toDouble(), row.position.y, 1e-9);
        EXPECT_NEAR(reply["z"].toDouble(), row.position.z, 1e-9);
        EXPECT_DOUBLE_EQ(reply["ppm"].toDouble(), row.ppm);
        EXPECT_EQ(zoomed.count(), row.ppm != ppmBefore ? 1 : 0);
        EXPECT_EQ(Parse(Text("getCameraPos", row.view)), reply);
        // Marked for the view's next redraw check.
        EXPECT_TRUE(view->viewport().camera().changed());
    }
}

TEST_F(ViewCoordinatesTest, TheNextMappingUsesTheNewCameraAtOnce)
{
    ASSERT_EQ(Text("setCameraPos", "openGLPlan", "{\"x\":1,\"y\":2,\"ppm\":100}"),
              QStringLiteral("{\"ppm\":100,\"x\":1,\"y\":2,\"z\":5000}"));
    // Before any repaint: (1, 2) is now the centre, and 1 m is 100 px.
    EXPECT_EQ(Text("worldToRealCordinates", "openGLPlan", Point(1, 2, 0)), Pixel(400, 300));
    EXPECT_EQ(Text("worldToRealCordinates", "openGLPlan", Point(2, 1, 0)), Pixel(500, 400));
    EXPECT_EQ(Text("getCameraPos", "openGLPlan"), QStringLiteral("{\"ppm\":100,\"x\":1,\"y\":2,\"z\":5000}"));
    // The default argument moves the camera back to 0 across the view.
    EXPECT_EQ(Text("setCameraPos", "openGLPlan"), QStringLiteral("{\"ppm\":100,\"x\":0,\"y\":0,\"z\":5000}"));
    // The other views did not move.
    EXPECT_EQ(Text("getCameraPos", "openGLPlanSpkr"), QStringLiteral("{\"ppm\":50,\"x\":0,\"y\":0,\"z\":5000}"));
}

TEST_F(ViewCoordinatesTest, GridRectangleIsEmptyUntilLaidOutThenInsideTheLabelMargins)
{
    EXPECT_EQ(Text("rectFor3DView", "openGLPlan"), QStringLiteral("{\"height\":0,\"width\":0,\"x\":0,\"y\":0}"));

    plan->RefreshGrid();
    const auto& grid = *plan->grid();
    ASSERT_GT(grid.leftMargin(), 0);
    ASSERT_GT(grid.bottomMargin(), 0);
    const QJsonObject rect = Parse(Text("rectFor3DView", "openGLPlan"));
    ASSERT_EQ(rect.keys(), (QStringList{"height", "width", "x", "y"}));
    // The grid fills the 800 x 600 widget less the margins, within a pixel of truncation.
    EXPECT_NEAR(rect["x"].toInt(), grid.leftMargin(), 1);
    EXPECT_NEAR(rect["y"].toInt(), grid.topMargin(), 1);
    EXPECT_NEAR(rect["width"].toInt(), 800 - grid.leftMargin() - grid.rightMargin(), 2);
    EXPECT_NEAR(rect["height"].toInt(), 600 - grid.topMargin() - grid.bottomMargin(), 2);
    // The side view was not laid out.
    EXPECT_EQ(Text("rectFor3DView", "openGLSide"), QStringLiteral("{\"height\":0,\"width\":0,\"x\":0,\"y\":0}"));
}

} // namespace
} // namespace orvale::automation_test
