// Background grid: the 1-2-5 step choice in metres and feet, value labels, and the
// layout of a refreshed plan view.

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/Viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvale::view {
namespace {

// Up to 1000 the steps follow 1-2-5, starting at 0.1 even for smaller minimums. Above 1000 they
// double: 70000 is more than 64000, so it gives 128000. A minimum equal to a step returns that
// step. The comparison is exact, so the steps must not pick up rounding errors.
TEST(GridEntityTest, StepIsTheFirstRoundValueAtLeastTheMinimum)
{
    const std::pair<double, double> cases[] = {
        {0.01, 0.1}, {0.1, 0.1}, {0.11, 0.2}, {0.5, 0.5}, {1.2, 2}, {3.94, 5}, {7, 10},
        {999, 1000}, {1000, 1000}, {1500, 2000}, {4000, 4000}, {4000.1, 8000}, {70000, 128000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridEntity::ChooseStep(c.first), c.second) << c.first;
}

TEST(GridEntityTest, ValueLabels)
{
    // value and step are in metres in both modes and are converted for feet. The step decides the
    // decimals: one when it is below 1 in the displayed unit, none otherwise. So -3.048 m with a
    // step of 0.6096 m (2 ft) reads "-10". A value that rounds to zero loses its minus sign: -0.01
    // m is -0.03 ft and reads "0.0".
    struct Case
    {
        bool metric;
        double value, step;
        const char* text;
    };
    const Case cases[] = {
        {true, 12.5, 0.5, "12.5"}, {true, -3, 0.5, "-3.0"}, {true, 12, 2, "12"},   {true, -0.2, 1, "0"},
        {true, -0.04, 0.1, "0.0"}, {true, 0.3, 0.1, "0.3"}, {true, 4000, 2000, "4000"},
        // Feet: 1.524 m is 5 ft; 0.03048 m is 0.1 ft.
        {false, 1.524, 1.524, "5"}, {false, -3.048, 0.6096, "-10"}, {false, 0.03048, 0.03048, "0.1"},
        {false, -0.01, 0.03048, "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridEntity::FormatGridValue(c.metric, c.value, c.step).toStdString(), c.text)
            << c.value << " step " << c.step;
}

// A 400 x 300 plan view at the scale where the sample label "-10000.0" is 1.2 m wide.
struct PlanView
{
    explicit PlanView(bool metric)
        : grid("Background grid", "\"Montserrat\"", 9.0, 6.0)
    {
        sample = qpainter::TextQP::GetTextSize("\"Montserrat\"", 9.0, "-10000.0", false);
        viewport.Resize(400, 300);
        // The scale is derived from the measured label, so the minimum spacing stays at 1.2 m
        // whatever font the machine substitutes. The family and size measured must match those
        // given to the grid.
        viewport.setPixelsPerMeter(sample.width() / 1.2);
        grid.SetMetric(metric);
        grid.SetLabels("X", "Y", "PLAN VIEW");
        grid.SetColors(QColor(140, 140, 140), QColor(140, 140, 140), QColor(20, 20, 20));
    }
    QSize sample;
    Viewport viewport;
    GridEntity grid;
};

TEST(GridEntityTest, NothingBeforeTheFirstRefresh)
{
    PlanView view(true);
    EXPECT_FALSE(view.grid.RebuildGeometry());
    EXPECT_TRUE(view.grid.boundingBox().IsEmpty());
    // A default QRect has its right edge at -1, one less than its left edge, which is how its
    // width comes out as 0.
    EXPECT_EQ(view.grid.gridScreenRect(), QRect());
    EXPECT_EQ(view.grid.gridScreenRect().width(), 0);
}

TEST(GridEntityTest, StepsInMetresAndInFeet)
{
    // 1.2 m is the minimum horizontal spacing: 2 m, or 5 ft (1.2 m = 3.94 ft).
    PlanView metric(true);
    metric.grid.Refresh(metric.viewport);
    EXPECT_DOUBLE_EQ(metric.grid.horizontalStep(), 2.0);
    PlanView imperial(false);
    imperial.grid.Refresh(imperial.viewport);
    // The step is reported in metres in feet mode too: 5 ft is 1.524 m.
    EXPECT_DOUBLE_EQ(imperial.grid.horizontalStep(), 5 * 0.3048);
}

TEST(GridEntityTest, RefreshLaysOutRectangleLabelsAndGeometry)
{
    PlanView view(true);
    // Cleared first, so that the flag seen afterwards must have been set by Refresh.
    view.grid.setDirty(false);
    view.grid.Refresh(view.viewport);
    EXPECT_TRUE(view.grid.dirty());
    const QSize sample = view.sample;
    EXPECT_EQ(view.grid.leftMargin(), sample.width() + 11);
    EXPECT_EQ(view.grid.bottomMargin(), sample.height() + 6);
    const QRect rect = view.grid.gridScreenRect();
    EXPECT_NEAR(rect.left(), view.grid.leftMargin(), 1);
    // QRect edges are inclusive: the last row of a 300 pixel view is 299, and the last column of
    // 400 is 399. The tolerance of 1 allows for rounding between scene and screen.
    EXPECT_NEAR(rect.bottom(), 300 - 1 - view.grid.bottomMargin(), 1);
    EXPECT_NEAR(rect.right(), 400 - 1 - view.grid.rightMargin(), 1);

    // Titles first, then one label per vertical grid line: multiples of 2 m, none "-0".
    auto text = view.grid.textOverlay();
    ASSERT_TRUE(text);
    // Three titles come first, so more than four items means at least two value labels for the
    // loop below.
    ASSERT_GT(text->items.size(), 4u);
    EXPECT_EQ(text->items[0].text, " X ");
    EXPECT_EQ(text->items[2].text, "PLAN VIEW");
    bool sawZero = false;
    for (std::size_t i = 3; i < text->items.size(); ++i) {
        const QString label = text->items[i].text;
        EXPECT_TRUE(label != "-0" && label != "-0.0") << label.toStdString();
        // The label is read back as a number and must be a whole multiple of the smaller step:
        // with a step of 2, "4" gives 2.
        const double steps = label.toDouble() / std::min(view.grid.horizontalStep(), view.grid.verticalStep());
        EXPECT_NEAR(steps, std::round(steps), 1e-9) << label.toStdString();
        sawZero = sawZero || label == "0";
    }
    EXPECT_TRUE(sawZero) << "the view is centred on the origin";

    view.grid.setDirty(false);
    EXPECT_FALSE(view.grid.dirty());
    // The list starts with the grid lines and ends with the same text object that textOverlay
    // returns. The checks below depend on this order.
    ASSERT_EQ(view.grid.geometries().size(), 3u);
    auto lines = std::dynamic_pointer_cast<opengl::GeometryGL>(view.grid.geometries()[0]);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->glMode_, opengl::GeometryGL::kLines);
    EXPECT_EQ(view.grid.geometries()[2], text);

    // Unchanged colours leave the grid clean; unchanged labels do not.
    view.grid.SetColors(QColor(140, 140, 140), QColor(140, 140, 140), QColor(20, 20, 20));
    EXPECT_FALSE(view.grid.dirty());
    view.grid.SetLabels("X", "Y", "PLAN VIEW");
    EXPECT_TRUE(view.grid.dirty());
}

} // namespace
} // namespace orvale::view
