// A shown view widget with its real renderer: a plan view of a surface, an array and an
// SPL layer, the SPL colours through the main program, and freeing on destruction.
// World (x, y) lands on pixel (200 + 50x, 150 - 50y) of the 400 x 300 view.

#include "GlTestWidget.h"
#include "support/LogCapture.h"

#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/Renderer.h"
#include "src/views/Render/VenueView3D.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvale::view {
namespace {

using math::Vec3;

const QColor kClear(0x14, 0x14, 0x14);
const QColor kBands[10] = {QColor(0, 0, 128),   QColor(0, 0, 255),   QColor(0, 128, 255), QColor(0, 255, 255),
                           QColor(0, 255, 128), QColor(0, 255, 0),   QColor(128, 255, 0), QColor(255, 255, 0),
                           QColor(255, 128, 0), QColor(255, 0, 0)};

// One colour per whole decibel band of 0 .. 10 dB.
QColor BandColour(double value)
{
    return kBands[std::clamp(static_cast<int>(std::floor(value)), 0, 9)];
}

// Paints the view and fails the test on any OpenGL error of the paint: logged by the
// first check of the run that finds one, left pending once that check has latched.
QImage Grab(VenueView3D& view, const char* name)
{
    test::LogCapture log;
    view.doRedrawIfNeeded();
    const QImage image = view.grabFramebuffer();
    view.makeCurrent();
    EXPECT_EQ(view.context()->functions()->glGetError(), GLenum(GL_NO_ERROR)) << name;
    view.doneCurrent();
    EXPECT_FALSE(log.contains("OpenGL error")) << name;
    gl_test::SaveScreenshot(image, name);
    return image;
}

QPoint Pixel(double x, double y)
{
    return QPoint(static_cast<int>(200 + 50 * x), static_cast<int>(150 - 50 * y));
}

// A field of nx x ny samples spaced by step from corner, two triangles per cell.
std::shared_ptr<FieldEntity> Field(const Vec3& corner, double step, int nx, int ny,
                                   const std::vector<double>& values)
{
    auto field = std::make_shared<FieldEntity>("SPL");
    std::vector<int> u, v;
    for (int k = 0; k < nx * ny; ++k) {
        field->points_.push_back(corner + Vec3((k % nx) * step, (k / nx) * step, 0));
        u.push_back(k % nx);
        v.push_back(k / nx);
    }
    for (int r = 0; r + 1 < ny; ++r)
        for (int c = 0; c + 1 < nx; ++c) {
            const int p = r * nx + c;
            field->triangles_.push_back({p, p + 1, p + nx + 1});
            field->triangles_.push_back({p + nx + 1, p + nx, p});
        }
    field->SetTextureInfo(u, v, nx, ny);
    field->geometryDirty_ = true;
    field->SetSplValues(values, 0.0, 10.0, BandColour);
    return field;
}

Vec3 CubeCorner(int quad, int corner, bool&)
{
    static const Vec3 faces[2][4] = {
        {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}},
        {{-0.5, -0.5, -1}, {0.5, -0.5, -1}, {0.5, 0.5, -1}, {-0.5, 0.5, -1}},
    };
    return faces[quad][corner];
}

class VenueViewGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        view.viewport().camera().lookFrom(Vec3(0, 0, 1), Vec3(), Vec3(0, 1, 0), 5000.0);
        view.SetGridLabels("X (m)", "Y (m)", "PLAN VIEW");
        ASSERT_TRUE(gl_test::ShowAndWait(view)) << "no OpenGL context";
        ASSERT_TRUE(view.renderer().mainProgram()) << "main program did not build";
        ASSERT_EQ(view.size(), QSize(400, 300));
    }

    VenueView3D view;
};

TEST_F(VenueViewGlTest, PlanViewOfSurfaceArrayAndSplLayer)
{
    auto surface = std::make_shared<QuadEntity>("Floor", Vec3(-3, -2, 0), Vec3(-1, -2, 0), Vec3(-1, 0, 0),
                                                Vec3(-3, 0, 0), 1.2, 0.0, QColor(255, 0, 0));
    surface->setTransparent(false);
    auto array = std::make_shared<BeamSpeakerEntity>("Array", Vec3(1.5, -1, 0), 1, 1, 2, 0.0, 0.0, CubeCorner);
    array->setUnselectedColor(QColor(0, 0, 255));
    std::vector<double> ramp;
    for (int k = 0; k < 12; ++k)
        ramp.push_back((k % 4) * 3.0);
    auto field = Field(Vec3(-1, 0.5, 0), 1.0, 4, 3, ramp);
    view.addEntity(surface);
    view.addEntity(array);
    view.addEntity(field);

    const QImage image = Grab(view, "plan_view");
    EXPECT_FALSE(surface->dirty());

    const auto brightness = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    EXPECT_EQ(image.pixelColor(Pixel(1.0, -2.25)), kClear) << "empty grid cell";
    EXPECT_EQ(image.pixelColor(Pixel(-1.5, -0.5)), QColor(128, 128, 128)) << "surface fill";
    EXPECT_EQ(image.pixelColor(Pixel(1.5, -1.0)), QColor(0, 0, 255)) << "array top face";
    EXPECT_EQ(image.pixelColor(Pixel(-0.5, 1.0)), BandColour(1.5)) << "SPL layer, between 0 and 3 dB";

    // The surface's outline along x = -1 (pixel 150), red over grey.
    int outlineRed = 0;
    for (int x = 147; x <= 153; ++x)
        outlineRed = std::max(outlineRed, image.pixelColor(x, Pixel(0, -1).y()).red() -
                                              image.pixelColor(x, Pixel(0, -1).y()).green());
    EXPECT_GT(outlineRed, 60);
    // The grid line x = 0 (pixel 200) in an empty part of the view.
    int gridLine = 0;
    for (int x = 197; x <= 203; ++x)
        gridLine = std::max(gridLine, brightness(x, Pixel(0, -2.25).y()));
    EXPECT_GT(gridLine, qGray(kClear.rgb()) + 25);
    // Painter text after the GL passes: the view title above the grid, value labels below.
    const QRect rect = view.grid()->gridScreenRect();
    int title = 0;
    for (int y = 0; y < rect.top() - 2; ++y)
        for (int x = 0; x < 400; ++x)
            title = std::max(title, brightness(x, y));
    int labels = 0;
    for (int y = rect.bottom() + 3; y < 300; ++y)
        for (int x = rect.left(); x < rect.right(); ++x)
            labels = std::max(labels, brightness(x, y));
    EXPECT_GT(title, 90);
    EXPECT_GT(labels, 90);
}

TEST_F(VenueViewGlTest, SplRampShowsTheColourMapAtSampleCentres)
{
    // Ten samples 0.5 m apart from x = -2.25 holding 0.5, 1.5, ..., 9.5 dB over 0 .. 10 dB;
    // the two end samples are read one pixel inside the layer.
    std::vector<double> values;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 10; ++k)
            values.push_back(k + 0.5);
    auto field = Field(Vec3(-2.25, 0, 0), 0.5, 10, 2, values);
    view.addEntity(field);
    const QImage image = Grab(view, "spl_ramp");
    ASSERT_TRUE(field->colorMapGeometry_->texture_);

    for (int k = 0; k < 10; ++k) {
        // t = (k + 0.5) / 10 decodes to t * 1021/1024 + 1.5/1024, the centre of colour-map
        // texel t * 1021 + 1, which holds the colour of (t * 1021 + 1) / 1022 * 10 dB, in
        // the band of k for every k.
        const double t = (k + 0.5) / 10.0;
        const int texel = static_cast<int>(std::lround(t * 1021.0 + 1.0));
        const QColor expected = field->colorMapImage().pixelColor(texel, 0);
        EXPECT_EQ(expected, kBands[k]) << k;
        const QPoint at = Pixel(-2.25 + 0.5 * k, 0.3) + QPoint(k == 0 ? 1 : (k == 9 ? -1 : 0), 0);
        EXPECT_EQ(image.pixelColor(at), expected) << "sample " << k << " at " << at.x();
    }
}

// Fails the test on Qt's warning about a GPU object freed without its context.
QtMessageHandler g_previousHandler = nullptr;
void FailOnNotDestroyed(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("not been destroyed") || message.contains("without a current context"))
        ADD_FAILURE() << message.toStdString();
    g_previousHandler(type, context, message);
}

TEST(VenueViewLifetimeTest, DestroyingAShownViewFreesWithItsContext)
{
    g_previousHandler = qInstallMessageHandler(FailOnNotDestroyed);
    auto kept = Field(Vec3(0, 0, 0), 1.0, 3, 3, std::vector<double>(9, 5.0));
    {
        auto view = std::make_unique<VenueView3D>(nullptr);
        view->resize(200, 150);
        ASSERT_TRUE(gl_test::ShowAndWait(*view));
        view->addEntity(kept);
        view->addEntity(Field(Vec3(-2, -2, 0), 1.0, 3, 3, std::vector<double>(9, 2.0)));
        Grab(*view, "lifetime");
        ASSERT_TRUE(kept->colorMapGeometry_->texture_);
        view.reset();
    }
    // The view took the textures of what it alone drew with it.
    EXPECT_FALSE(kept->colorMapGeometry_->texture_);
    kept.reset();
    qInstallMessageHandler(g_previousHandler);
}

// Shows the view small with one SPL layer and draws it; the layer, or null when the view
// got no OpenGL context.
std::shared_ptr<FieldEntity> ShowWithDrawnLayer(VenueView3D& view, const char* name)
{
    view.resize(200, 150);
    const ::testing::AssertionResult shown = gl_test::ShowAndWait(view);
    EXPECT_TRUE(shown);
    if (!shown)
        return nullptr;
    auto layer = Field(Vec3(0, 0, 0), 1.0, 3, 3, std::vector<double>(9, 5.0));
    view.addEntity(layer);
    Grab(view, name);
    return layer;
}

TEST(VenueViewLifetimeTest, ALayerTheViewDropsLeavesWithItsTexturesFreed)
{
    g_previousHandler = qInstallMessageHandler(FailOnNotDestroyed);
    VenueView3D view(nullptr);
    auto layer = ShowWithDrawnLayer(view, "dropped_layer");
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->colorMapGeometry_->texture_);
    // As the SPL adapter drops a layer: out of the list, then the last reference, with no
    // context current.
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    view.removeEntity(layer);
    EXPECT_FALSE(layer->colorMapGeometry_->texture_);
    layer.reset();
    qInstallMessageHandler(g_previousHandler);
}

// A layer dropped while a context of another share group is current cannot be freed
// there: the view leaves it and says so.
TEST(VenueViewLifetimeTest, ALayerDroppedUnderAForeignContextIsLeftWithAWarning)
{
    VenueView3D view(nullptr);
    view.setObjectName("openGLPlan");
    auto layer = ShowWithDrawnLayer(view, "foreign_context_layer");
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->colorMapGeometry_->texture_);

    QOpenGLContext foreign;
    ASSERT_TRUE(foreign.create());
    ASSERT_FALSE(QOpenGLContext::areSharing(&foreign, view.context()));
    QOffscreenSurface surface;
    surface.setFormat(foreign.format());
    surface.create();
    ASSERT_TRUE(foreign.makeCurrent(&surface));
    {
        test::LogCapture log;
        view.removeEntity(layer);
        EXPECT_TRUE(log.contains("GL resources of \"SPL\" not freed by view \"openGLPlan\": another OpenGL "
                                 "context, not sharing with the view's, is current"));
    }
    EXPECT_TRUE(layer->colorMapGeometry_->texture_);
    foreign.doneCurrent();

    // Freed in the view's own context afterwards.
    view.makeCurrent();
    layer->FreeGLResources();
    view.doneCurrent();
    EXPECT_FALSE(layer->colorMapGeometry_->texture_);
}

// A view moved into another window gets a new context: the layer's textures went with
// the old one and must be made again, before any new levels arrive.
TEST(VenueViewLifetimeTest, ALayerIsDrawnAgainAfterItsViewMovesToAnotherWindow)
{
    QWidget first;
    QWidget second;
    auto* view = new VenueView3D(&first);
    view->resize(400, 300);
    view->viewport().camera().lookFrom(Vec3(0, 0, 1), Vec3(), Vec3(0, 1, 0), 5000.0);
    first.resize(400, 300);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    view->grabFramebuffer();
    ASSERT_TRUE(view->context() != nullptr && view->context()->isValid()) << "no OpenGL context";
    auto layer = Field(Vec3(-2, -1, 0), 1.0, 5, 3, std::vector<double>(15, 4.5));
    view->addEntity(layer);
    const QColor expected = BandColour(4.5);
    EXPECT_EQ(Grab(*view, "layer_before_move").pixelColor(Pixel(0, 0)), expected);

    view->setParent(&second);
    second.resize(400, 300);
    view->show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    const QImage moved = Grab(*view, "layer_after_move");
    EXPECT_EQ(moved.pixelColor(Pixel(0, 0)), expected);
    delete view;
}

} // namespace
} // namespace orvale::view
