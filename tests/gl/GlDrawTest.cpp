// Under a real OpenGL context: both shader programs build and draw, geometries upload
// through init, and the error check reports once per run. Pixels are read from
// grabFramebuffer() at places well inside or well outside what is drawn.

#include "GlTestWidget.h"
#include "support/LogCapture.h"

#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/TooltipQP.h"

#include <gtest/gtest.h>

namespace orvale::gl_test {
namespace {

using math::Vec3;
using opengl::GeometryGL;

// A 200 x 200 view at the default 50 pixels per metre with the camera over the origin:
// world (x, y) lands on pixel (100 + 50x, 100 - 50y).
class GlDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(widget.ShowAndWait()) << "no OpenGL context";
        ASSERT_TRUE(widget.mainProgram) << "main program did not build";
        ASSERT_TRUE(widget.lineProgram) << "line program did not build";
    }

    QImage Grab(const char* name)
    {
        const QImage image = widget.grabFramebuffer();
        SaveScreenshot(image, name);
        return image;
    }

    GlTestWidget widget;
};

TEST_F(GlDrawTest, ProgramsOfTheLegacyProfileLink)
{
    EXPECT_FALSE(opengl::UseCoreProfileShaders());
    EXPECT_TRUE(widget.mainProgram->isLinked());
    EXPECT_TRUE(widget.lineProgram->isLinked());
    // The attribute names are bound in list order.
    EXPECT_EQ(widget.mainProgram->attributeLocation("color"), 2);
    EXPECT_EQ(widget.lineProgram->attributeLocation("texture"), 3);
}

TEST_F(GlDrawTest, MainProgramDrawsVertexColours)
{
    auto quad = std::make_shared<GeometryGL>();
    quad->addQuad(Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0), QColor(255, 0, 0), false);
    widget.geometries = {quad};
    const QImage image = Grab("quad");
    EXPECT_EQ(widget.drawnGeometries, 1);
    // The quad covers pixels 50..150 both ways.
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(55, 145), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(180, 100), QColor(0, 0, 0));
}

TEST_F(GlDrawTest, LineProgramWidensScreenSpaceLinesWithRoundCaps)
{
    // 3 m long at y = 0.5 m: pixels x 25..175 on row 75, 9 pixels wide; full colour
    // within 4.5 + 0.5 pixels of the segment, nothing 15 pixels away.
    auto line = std::make_shared<GeometryGL>();
    line->addLine(Vec3(-1.5, 0.5, 0), Vec3(1.5, 0.5, 0), QColor(0, 255, 0), 9.0, Vec3());
    widget.geometries = {line};
    const QImage image = Grab("line");
    EXPECT_EQ(widget.drawnGeometries, 1);
    EXPECT_EQ(image.pixelColor(100, 75), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(100, 72), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(177, 75), QColor(0, 255, 0)); // inside the cap
    EXPECT_EQ(image.pixelColor(100, 60), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 90), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(192, 75), QColor(0, 0, 0)); // beyond the cap

    // Half a pixel wide: drawn with half the colour's alpha over the black background.
    auto thin = std::make_shared<GeometryGL>();
    thin->addLine(Vec3(-1.5, 0.5, 0), Vec3(1.5, 0.5, 0), QColor(0, 255, 0), 0.5, Vec3());
    widget.geometries = {thin};
    EXPECT_NEAR(Grab("thin line").pixelColor(100, 75).green(), 128, 3);
}

TEST_F(GlDrawTest, TexturedVerticesLookTheirValueUpInTheColourMap)
{
    // Colour map: blue in the lower half of the value range, yellow in the upper half.
    QImage map(1024, 1, QImage::Format_RGBA8888);
    for (int x = 0; x < 1024; ++x)
        map.setPixelColor(x, 0, x < 512 ? QColor(0, 0, 255) : QColor(255, 255, 0));
    widget.colorMapImage = map;

    // Texels packing the value 0 (all channels 0) and 1 (all channels 255).
    const auto texturedQuad = [](double x0, double x1) {
        auto g = std::make_shared<GeometryGL>();
        const QColor white(255, 255, 255);
        g->addTriangle(Vec3(x0, -1, 0), Vec3(x1, -1, 0), Vec3(x1, 1, 0), white, white, white, 0, 0, 1, 0, 1, 1);
        g->addTriangle(Vec3(x1, 1, 0), Vec3(x0, 1, 0), Vec3(x0, -1, 0), white, white, white, 1, 1, 0, 1, 0, 0);
        return g;
    };
    auto low = texturedQuad(-1.5, -0.5);
    auto high = texturedQuad(0.5, 1.5);
    QImage zero(1, 1, QImage::Format_RGBA8888);
    zero.fill(QColor(0, 0, 0, 0));
    QImage full(1, 1, QImage::Format_RGBA8888);
    full.fill(QColor(255, 255, 255, 255));
    widget.makeCurrent();
    low->SetTexture(zero);
    high->SetTexture(full);
    widget.doneCurrent();
    ASSERT_TRUE(low->texture_ && low->texture_->textureId() != 0);
    ASSERT_TRUE(high->texture_ && high->texture_->textureId() != 0);

    widget.geometries = {low, high};
    const QImage image = Grab("textured");
    EXPECT_EQ(widget.drawnGeometries, 2);
    EXPECT_EQ(image.pixelColor(50, 100), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(100, 100), QColor(0, 0, 0));
}

TEST_F(GlDrawTest, InitUploadsOnlyWithContextAndVertices)
{
    auto empty = std::make_shared<GeometryGL>();
    auto quad = std::make_shared<GeometryGL>();
    quad->addQuad(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), QColor(Qt::white), true);

    widget.makeCurrent();
    EXPECT_TRUE(quad->init());
    EXPECT_TRUE(quad->drawable_);
    ASSERT_TRUE(quad->vertexBuffer_.bind());
    EXPECT_EQ(quad->vertexBuffer_.size(), 12 * 48);
    quad->vertexBuffer_.release();
    EXPECT_FALSE(empty->init());
    EXPECT_FALSE(empty->drawable_);
    quad->FreeGLResources();
    EXPECT_FALSE(quad->vertexBuffer_.isCreated());
    EXPECT_EQ(quad->vertexData_.size(), 12u * 12u);
    // A later init uploads the kept vertices again.
    EXPECT_TRUE(quad->init());
    quad->FreeGLResources();
    widget.doneCurrent();

    EXPECT_FALSE(quad->init()) << "no current context";
}

// Fails the test on Qt's warning about a GPU object freed without its context.
QtMessageHandler g_previousHandler = nullptr;
void FailOnNotDestroyed(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("not been destroyed") || message.contains("without a current context"))
        ADD_FAILURE() << message.toStdString();
    g_previousHandler(type, context, message);
}

TEST_F(GlDrawTest, FreeingWaitsForTheContext)
{
    g_previousHandler = qInstallMessageHandler(FailOnNotDestroyed);
    auto g = std::make_shared<GeometryGL>();
    g->addQuad(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), QColor(Qt::white), false);
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::gray);
    widget.makeCurrent();
    g->SetTexture(image);
    EXPECT_TRUE(g->init());
    widget.doneCurrent();

    g->FreeGLResources(); // no context: nothing freed, nothing warned
    EXPECT_TRUE(g->texture_);
    EXPECT_TRUE(g->vertexBuffer_.isCreated());
    EXPECT_FALSE(g->drawable_);

    widget.makeCurrent();
    g->FreeGLResources();
    EXPECT_FALSE(g->texture_);
    EXPECT_FALSE(g->vertexBuffer_.isCreated());
    widget.doneCurrent();
    g.reset();
    qInstallMessageHandler(g_previousHandler);
}

TEST_F(GlDrawTest, OverlaysPaintOnTopOfTheScene)
{
    auto quad = std::make_shared<GeometryGL>();
    quad->addQuad(Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0), QColor(255, 0, 0), false);
    widget.geometries = {quad};

    view::SelectionBoxEntity box("Selection box");
    box.setColor(QColor(255, 255, 255));
    box.setStartPt(QPoint(30, 30));
    box.setEndPt(QPoint(170, 120));
    auto tooltip = std::make_shared<qpainter::TooltipQP>();
    tooltip->SetTheme("DejaVu Sans", 9, QColor(0, 0, 0), QColor(255, 255, 204));
    tooltip->SetText("x 1.00 m\ny 2.00 m\nz 0.00 m");
    tooltip->SetPos(110, 135);
    widget.overlays = {std::static_pointer_cast<qpainter::GeometryQP>(box.geometries().front()), tooltip};

    const QImage image = Grab("overlays");
    // The box's first dash starts at its start corner and runs 12 pixels.
    EXPECT_EQ(image.pixelColor(35, 30), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    // The tooltip's background, inside its 3-pixel margin left of the text.
    EXPECT_EQ(image.pixelColor(108, 137), QColor(255, 255, 204));
}

// Last in the file: the check latches for the rest of the process.
TEST_F(GlDrawTest, SanityCheckReportsTheFirstErrorOfTheRunOnly)
{
    test::LogCapture log;
    widget.makeCurrent();
    QOpenGLFunctions* gl = widget.context()->functions();
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    gl->glEnable(0x7fff); // not a capability: GL_INVALID_ENUM (1280)
    GeometryGL::OpenGLSanityCheck();
    gl->glEnable(0x7fff);
    GeometryGL::OpenGLSanityCheck();
    EXPECT_EQ(gl->glGetError(), GLenum(GL_INVALID_ENUM)) << "the second error was left pending";
    widget.doneCurrent();

    int reports = 0;
    for (const auto& line : log.lines())
        reports += line.find("OpenGL error 1280") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(GeometryGL::sanityError_);
}

} // namespace
} // namespace orvale::gl_test
