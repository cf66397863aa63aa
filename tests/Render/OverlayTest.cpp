// Painter overlays and the selection box, painted into QImages. Text sizes are taken
// from QFontMetrics, never from fixed pixel counts.

#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/TextQP.h"
#include "src/views/Render/TooltipQP.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

namespace orvale::qpainter {
namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

// Runs init() before Draw(), and works on an opaque white canvas, so a colour painted at full
// opacity can be read back exactly.
QImage Paint(GeometryQP& geometry, QSize size = QSize(200, 120))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    geometry.init();
    geometry.Draw(painter);
    return image;
}

// Columns and rows that hold a pixel of the colour, as a rectangle (null when none).
QRect Extent(const QImage& image, const QColor& color)
{
    // A null rectangle united with another gives the other, so the first matching pixel sets the
    // extent and a colour that is absent leaves it null. The match is exact: a pixel blended at an
    // antialiased edge does not count.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

TEST(OverlayTest, PlainGeometryPaintsOnlyThroughItsCallback)
{
    GeometryQP plain;
    EXPECT_EQ(plain.overlay, 0);
    const QImage blank = Paint(plain);
    EXPECT_TRUE(Extent(blank, Qt::white) == blank.rect());

    // Five pixels from 10 cover columns and rows 10 to 14, which Extent() gives back as the same 5
    // x 5 rectangle.
    plain.drawCallback = [](QPainter& p) { p.fillRect(10, 10, 5, 5, Qt::red); };
    EXPECT_EQ(Extent(Paint(plain), Qt::red), QRect(10, 10, 5, 5));
}

TEST(OverlayTest, LabelsKeepTheSettingsTheyWereAddedWith)
{
    TextQP text;
    EXPECT_EQ(text.fontFamily, "Arial");
    EXPECT_EQ(text.fontSize, 20.0);
    EXPECT_EQ(text.opacity, 0.7);
    EXPECT_EQ(text.color, QColor(255, 0, 255));
    EXPECT_FALSE(text.boxed);

    // AddText() stores the settings of that moment in the new item. The changes below must
    // therefore reach "second" but leave "first" magenta, in Arial and without a box.
    text.AddText(5, 30, "first");
    text.color = QColor(0, 0, 255);
    text.fontFamily = kFont;
    text.fontSize = 12.0;
    text.boxed = true;
    text.AddText(5, 60, "second");
    ASSERT_EQ(text.items.size(), 2u);
    EXPECT_EQ(text.items[0].color, QColor(255, 0, 255));
    EXPECT_EQ(text.items[0].fontFamily, "Arial");
    EXPECT_FALSE(text.items[0].boxed);
    EXPECT_EQ(text.items[1].color, QColor(0, 0, 255));
    EXPECT_EQ(text.items[1].pointSize, 12.0);
    EXPECT_TRUE(text.items[1].boxed);
    EXPECT_EQ(text.items[1].x, 5);
    EXPECT_EQ(text.items[1].y, 60);
}

TEST(OverlayTest, TextSizeUsesTheTruncatedPointSize)
{
    // The fraction of the point size is cut off, not rounded: 9.9 is measured like 9. The last
    // argument of GetTextSize() chooses the measure: false takes the advance width and the full
    // font height, true the tight bounds of the glyphs.
    const QFontMetrics nine(QFont(kFont, 9, -1, false));
    EXPECT_EQ(TextQP::GetTextSize(kFont, 9.9, "Grid 10 m", false),
              QSize(nine.horizontalAdvance("Grid 10 m"), nine.height()));
    EXPECT_EQ(TextQP::GetTextSize(kFont, 9.9, "Grid 10 m", true), nine.tightBoundingRect("Grid 10 m").size());
}

TEST(OverlayTest, BoxedLabelIsOutlinedInTheOppositeColour)
{
    TextQP text;
    text.fontFamily = kFont;
    text.fontSize = 14.0;
    // Full opacity is needed for the colour searches below. At the default of 0.7 the paint would
    // mix with the white canvas and Extent() would not find the exact colours.
    text.opacity = 1.0;
    text.boxed = true;
    text.color = QColor(200, 10, 128);
    text.AddText(20, 60, "12.5 m");
    const QImage image = Paint(text);

    // (200 + 128) mod 256, (10 + 128), (128 + 128) mod 256.
    const QRect outline = Extent(image, QColor(72, 138, 0));
    const QSize size = TextQP::GetTextSize(kFont, 14.0, "12.5 m", false);
    ASSERT_FALSE(outline.isNull());
    // The label position is the lower left corner of the box: with y = 60 the last row is 59, and
    // the box grows upwards by the font height. One pixel of tolerance allows for how the pen is
    // rasterised.
    EXPECT_NEAR(outline.left(), 20, 1);
    EXPECT_NEAR(outline.bottom(), 59, 1);
    EXPECT_NEAR(outline.width(), size.width(), 1);
    EXPECT_NEAR(outline.height(), size.height(), 1);
    // The text itself, inside the box.
    EXPECT_TRUE(outline.contains(Extent(image, QColor(200, 10, 128))));
}

TEST(OverlayTest, TooltipBoxFramesItsLinesWithMargins)
{
    TooltipQP tip;
    EXPECT_EQ(tip.overlay, 0);
    // The background differs from the white canvas in its blue channel only, which is enough for
    // Extent() to tell the two apart.
    tip.SetTheme(kFont, 10, QColor(0, 0, 0), QColor(255, 255, 204));
    tip.SetText("x 12.00 m\ny -3.25 m\nz 0.00 m");
    EXPECT_EQ(tip.overlay, 1) << "a tooltip with text is painted on top";
    tip.SetPos(40, 30);

    int widest = 0, height = 0;
    for (const QString& line : QStringList{"x 12.00 m", "y -3.25 m", "z 0.00 m"}) {
        // Tooltip lines are measured by their tight bounds, unlike the boxed label. The expected
        // size is the widest line by the plain sum of the heights, with no spacing between lines.
        const QSize s = TextQP::GetTextSize(kFont, 10, line, true);
        widest = std::max(widest, s.width());
        height += s.height();
    }
    EXPECT_EQ(tip.size(), QSize(widest, height));

    // The box: 6 pixels wider than the widest line and h + 8 high, its outline in the
    // text colour around the background.
    const QImage image = Paint(tip);
    const QRect background = Extent(image, QColor(255, 255, 204));
    ASSERT_FALSE(background.isNull());
    // The background starts 2 pixels outside the text position, at (38, 28), and the outline lies
    // one pixel further out.
    EXPECT_NEAR(background.left(), 40 - 2, 1);
    EXPECT_NEAR(background.top(), 30 - 2, 1);
    // The background extent leaves out the outline, one pixel on each side. Adding 2 gives the
    // outer size of the box.
    EXPECT_NEAR(background.width() + 2, widest + 6, 1);
    EXPECT_NEAR(background.height() + 2, height + 8, 1);
    // Halfway down the text, column 37 is the left outline and column 34 is already bare canvas.
    EXPECT_EQ(image.pixelColor(40 - 3, 30 + height / 2), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(40 - 6, 30 + height / 2), QColor(255, 255, 255));
}

TEST(OverlayTest, TooltipCanKeepItsWidestWidth)
{
    TooltipQP tip;
    tip.SetTheme(kFont, 10, Qt::black, Qt::white);
    tip.KeepMaxWidth(true, 0);
    tip.SetText("x 123456.00 m");
    const int wide = tip.size().width();
    tip.SetText("x 1 m");
    EXPECT_EQ(tip.size().width(), wide);
    // Switching the option off must shrink the size at once, without another SetText().
    tip.KeepMaxWidth(false, 0);
    EXPECT_LT(tip.size().width(), wide);

    // An empty text is one empty line: the box of the margins only.
    tip.SetText("");
    EXPECT_EQ(tip.size().width(), 0);
}

} // namespace
} // namespace orvale::qpainter

namespace orvale::view {
namespace {

// Draws without init() and without clearing the dirty flag first, so setting the points and the
// colour on the entity must be enough for the next paint.
QImage PaintBox(SelectionBoxEntity& box)
{
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    auto geometry = std::dynamic_pointer_cast<qpainter::GeometryQP>(box.geometries().at(0));
    geometry->Draw(painter);
    return image;
}

TEST(SelectionBoxTest, OneOverlayGeometryThatNeedsNoRebuild)
{
    SelectionBoxEntity box("Selection box");
    EXPECT_EQ(box.name(), "Selection box");
    ASSERT_EQ(box.geometries().size(), 1u);
    auto geometry = std::dynamic_pointer_cast<qpainter::GeometryQP>(box.geometries()[0]);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->overlay, 1);
    EXPECT_FALSE(geometry->transparent);
    EXPECT_TRUE(box.dirty());
    EXPECT_EQ(box.HitTest(math::Ray(math::Vec3(), math::Vec3(0, 0, -1)), nullptr, 50), nullptr);

    // Writers mark dirty even with the current value.
    box.setDirty(false);
    // Puts view 3 up to date, so that needsRedraw(3) below can only come from the setter.
    box.redrawOnView(3);
    int dirtySignals = 0;
    QObject::connect(&box, &Entity::dirtyChanged, &box, [&] { ++dirtySignals; });
    box.setEndPt(box.endPt());
    EXPECT_TRUE(box.dirty());
    EXPECT_TRUE(box.needsRedraw(3));
    EXPECT_EQ(dirtySignals, 1);
}

TEST(SelectionBoxTest, OutlineIsDrawnOnlyWithAnEndPoint)
{
    const QColor blue(0, 0, 255);
    // An end point of (0, 0) counts as no end point, even with the start elsewhere, while a start
    // of (0, 0) is an ordinary corner. The last two cases drag between the same corners in
    // opposite directions and must give the same rectangle.
    const struct
    {
        QPoint start, end;
        QRect outline; // null: nothing painted
    } cases[] = {
        {QPoint(0, 0), QPoint(0, 0), QRect()},
        {QPoint(10, 10), QPoint(0, 0), QRect()},
        {QPoint(0, 0), QPoint(40, 30), QRect(QPoint(0, 0), QPoint(40, 30))},
        {QPoint(10, 20), QPoint(50, 40), QRect(QPoint(10, 20), QPoint(50, 40))},
        {QPoint(50, 40), QPoint(10, 20), QRect(QPoint(10, 20), QPoint(50, 40))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y() << " " << c.end.x() << ","
                                        << c.end.y());
        SelectionBoxEntity box("Selection box");
        box.setColor(blue);
        box.setStartPt(c.start);
        box.setEndPt(c.end);
        const QImage image = PaintBox(box);
        const QRect painted = qpainter::Extent(image, blue);
        // Stops here on a mismatch, because the edges of a null rectangle would say nothing useful
        // below.
        ASSERT_EQ(painted.isNull(), c.outline.isNull());
        if (c.outline.isNull())
            continue;
        EXPECT_NEAR(painted.left(), c.outline.left(), 1);
        EXPECT_NEAR(painted.top(), c.outline.top(), 1);
        EXPECT_NEAR(painted.right(), c.outline.right(), 1);
        EXPECT_NEAR(painted.bottom(), c.outline.bottom(), 1);
        // Not filled, and dashed 12 on, 4 off from the start corner.
        EXPECT_EQ(image.pixelColor(c.outline.center()), QColor(Qt::white));
        // The dashes run from the start corner towards the end, so the samples follow the drag
        // direction. From (50, 40) to (10, 20) the step is -1: x = 47 lies in the first dash, x =
        // 36 in the gap 12 to 15 pixels away.
        const int step = c.end.x() > c.start.x() ? 1 : -1;
        EXPECT_EQ(image.pixelColor(c.start.x() + 3 * step, c.start.y()), blue);
        EXPECT_EQ(image.pixelColor(c.start.x() + 14 * step, c.start.y()), QColor(Qt::white));
    }
}

} // namespace
} // namespace orvale::view
