// The two-handle range slider and the SPL colour bar: handle geometry, the value and
// range slots with the signals they send, handle and bar drags, the wheel, clicks,
// and the colour bar's level mapping, labels and gradient. Expected values are worked
// out by hand from the slider's geometry (margin 1, handle height 6, so a widget 206
// pixels high has a handle travel of 198 pixels).
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/Speaker/VerticalRangeSliderWidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvale;

namespace {

// Every value and range signal of a slider, in the order sent.
class SignalLog
{
public:
    explicit SignalLog(VerticalRangeSliderWidget& slider)
    {
        QObject::connect(&slider, &VerticalRangeSliderWidget::valuesChanged, &m_context,
                         [this](double low, double high) { m_lines << QStringLiteral("values %1 %2").arg(low).arg(high); });
        QObject::connect(&slider, &VerticalRangeSliderWidget::lowValueChanged, &m_context,
                         [this](double low) { m_lines << QStringLiteral("low %1").arg(low); });
        QObject::connect(&slider, &VerticalRangeSliderWidget::highValueChanged, &m_context,
                         [this](double high) { m_lines << QStringLiteral("high %1").arg(high); });
        QObject::connect(&slider, &VerticalRangeSliderWidget::rangeChanged, &m_context,
                         [this](double min, double max) { m_lines << QStringLiteral("range %1 %2").arg(min).arg(max); });
        QObject::connect(&slider, &VerticalRangeSliderWidget::clicked, &m_context,
                         [this] { m_lines << QStringLiteral("clicked"); });
        QObject::connect(&slider, &VerticalRangeSliderWidget::doubleClicked, &m_context,
                         [this] { m_lines << QStringLiteral("doubleClicked"); });
    }

    QStringList take()
    {
        QStringList lines = m_lines;
        m_lines.clear();
        return lines;
    }

private:
    QObject m_context;
    QStringList m_lines;
};

// A slider 30 x 206 showing the range 0..100 with the given handle values.
void Prepare(VerticalRangeSliderWidget& slider, double low, double high)
{
    slider.resize(30, 206);
    slider.setSecondValue(high);
    slider.setFirstValue(low);
}

// QTest's move does not carry the pressed buttons, so moves are sent directly.
void Move(QWidget& widget, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void Wheel(QWidget& widget, int delta)
{
    const QPoint pos(10, 60);
    QWheelEvent event(pos, widget.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(VerticalRangeSliderWidgetTest, HandleGeometry)
{
    struct Case
    {
        double minimum, maximum, low, high;
        int lowTop, highTop;
    };
    // Handle top = trunc(1 + 198 * (1 - (v - minimum) / (maximum - minimum))).
    const Case cases[] = {
        {0, 100, 25, 100, 149, 1},   // 1 + 148.5
        {0, 100, 0, 50, 199, 100},   // 1 + 198, 1 + 99
        {36, 132, 80, 110, 108, 46}, // 1 + 198 * 52/96, 1 + 198 * 22/96
        {50, 50, 50, 50, 199, 199},  // an empty range puts both handles at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " " << c.low << "/" << c.high);
        VerticalRangeSliderWidget slider;
        slider.resize(30, 206);
        slider.setMaximum(c.maximum);
        slider.setMinimum(c.minimum);
        slider.setSecondValue(c.high);
        slider.setFirstValue(c.low);
        EXPECT_EQ(slider.validHeight(), 198);
        EXPECT_EQ(slider.lowHandleRect(), QRect(0, c.lowTop, 30, 6));
        EXPECT_EQ(slider.topHandleRect(), QRect(0, c.highTop, 30, 6));
    }

    VerticalRangeSliderWidget slider;
    slider.resize(30, 206);
    EXPECT_EQ(slider.getBackgroundRect(), QRect(12, 0, 5, 206));
    EXPECT_EQ(slider.minimumSizeHint(), QSize(30, 14));
    slider.setHandleEdgeDimensions(60, 10);
    slider.setSliderBarHeight(1100);
    EXPECT_EQ(slider.getBackgroundRect(), QRect(-535, 0, 1100, 206));
    EXPECT_EQ(slider.minimumSizeHint(), QSize(60, 22));
}

TEST(VerticalRangeSliderWidgetTest, SlotsLimitValuesAndSignalInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double low, high;
        std::function<void(VerticalRangeSliderWidget&)> op;
        double minimum, maximum, newLow, newHigh;
        QStringList sent;
    };
    const Case cases[] = {
        {"first value above the range", 0, 100, [](auto& s) { s.setFirstValue(150); }, 0, 100, 100, 100,
         {"values 100 100", "low 100"}},
        {"first value unchanged", 100, 100, [](auto& s) { s.setFirstValue(100); }, 0, 100, 100, 100, {}},
        {"second value below the range", 0, 100, [](auto& s) { s.setSecondValue(-5); }, 0, 100, 0, 0,
         {"values 0 0", "high 0"}},
        {"shift up to the top", 80, 95, [](auto& s) { s.shiftValues(10); }, 0, 100, 85, 100,
         {"values 85 95", "low 85", "values 85 100", "high 100"}},
        {"shift down limited by the low end", 20, 60, [](auto& s) { s.shiftValues(-30); }, 0, 100, 0, 40,
         {"values 0 60", "low 0", "values 0 40", "high 40"}},
        {"minimum above the maximum", 20, 30, [](auto& s) { s.setMinimum(120); }, 0, 100, 20, 30, {}},
        {"minimum not a number", 20, 30, [nan](auto& s) { s.setMinimum(nan); }, 0, 100, 20, 30, {}},
        {"minimum over both values", 20, 30, [](auto& s) { s.setMinimum(40); }, 40, 100, 40, 40,
         {"values 40 30", "low 40", "values 40 40", "high 40", "range 40 100"}},
        {"minimum up to the maximum", 0, 50, [](auto& s) { s.setMinimum(100); }, 100, 100, 100, 100,
         {"values 100 50", "low 100", "values 100 100", "high 100", "range 100 100"}},
        {"maximum under both values", 20, 30, [](auto& s) { s.setMaximum(10); }, 0, 10, 10, 10,
         {"values 20 10", "high 10", "values 10 10", "low 10", "range 0 10"}},
        {"maximum below the minimum", 20, 30, [](auto& s) { s.setMaximum(-1); }, 0, 100, 20, 30, {}},
        {"maximum leaving the values", 20, 30, [](auto& s) { s.setMaximum(50); }, 0, 50, 20, 30, {"range 0 50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerticalRangeSliderWidget slider;
        Prepare(slider, c.low, c.high);
        SignalLog log(slider);
        c.op(slider);
        EXPECT_EQ(log.take(), c.sent);
        EXPECT_EQ(slider.minimum(), c.minimum);
        EXPECT_EQ(slider.maximum(), c.maximum);
        EXPECT_EQ(slider.lowValue(), c.newLow);
        EXPECT_EQ(slider.highValue(), c.newHigh);
    }
}

TEST(VerticalRangeSliderWidgetTest, DraggingTheHandles)
{
    VerticalRangeSliderWidget slider;
    Prepare(slider, 0, 100);
    slider.show();
    SignalLog log(slider);

    // Upper handle (rows 1..6) grabbed at its centre: offset 0. At y 103 the value is
    // 100 * (1 - (103 - 1 - 1.2 - 6) / 198) = 52.12, kept as 52.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 4));
    EXPECT_EQ(slider.cursor().shape(), Qt::ClosedHandCursor);
    Move(slider, QPoint(10, 103), Qt::LeftButton);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 103));
    EXPECT_EQ(log.take(), (QStringList{"values 0 52", "high 52"}));
    EXPECT_EQ(slider.cursor().shape(), Qt::OpenHandCursor);

    // Lower handle (rows 199..204) grabbed one pixel above its centre: offset -1. At
    // y 150 the value is 100 * (1 - (151 - 1 - 1.2) / 198) = 24.85, kept as 24; dragged
    // above the upper handle (top 96) it stops at the upper value.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 201));
    Move(slider, QPoint(10, 150), Qt::LeftButton);
    EXPECT_EQ(slider.lowValue(), 24);
    Move(slider, QPoint(10, 50), Qt::LeftButton);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 50));
    EXPECT_EQ(log.take(), (QStringList{"values 24 52", "low 24", "values 52 52", "low 52"}));
    EXPECT_EQ(slider.lowValue(), 52);
    EXPECT_EQ(slider.highValue(), 52);
}

TEST(VerticalRangeSliderWidgetTest, DraggingTheBarShiftsBothInWholeUnits)
{
    VerticalRangeSliderWidget slider;
    Prepare(slider, 20, 40); // handles at rows 159 and 119
    slider.show();

    struct Step
    {
        int y;
        double low, high;
    };
    // Units moved = trunc((last y - y) * 100 / 198); the last y is kept until a unit moves.
    const Step steps[] = {
        {40, 30, 50},   // 20 px: 10.1 units
        {39, 30, 50},   // 1 px: 0.5, nothing moves and y 40 stays the reference
        {38, 31, 51},   // 2 px from 40: 1.01
        {238, 0, 20},   // -101 units, limited by the minimum to -31
        {300, 0, 20},   // blocked at the minimum, but y 300 becomes the reference
        {290, 5, 25},   // 10 px up from 300: 5.05
    };
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 60));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        Move(slider, QPoint(10, s.y), Qt::LeftButton);
        EXPECT_EQ(slider.lowValue(), s.low);
        EXPECT_EQ(slider.highValue(), s.high);
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 290));

    // Without the button a move only hovers.
    Move(slider, QPoint(10, 60), Qt::NoButton);
    EXPECT_EQ(slider.lowValue(), 5);
    EXPECT_EQ(slider.cursor().shape(), Qt::ArrowCursor);
    Move(slider, QPoint(10, 2 + slider.topHandleRect().top()), Qt::NoButton);
    EXPECT_EQ(slider.cursor().shape(), Qt::OpenHandCursor);
}

TEST(VerticalRangeSliderWidgetTest, WheelShiftsThreeUnitsPerNotch)
{
    struct Case
    {
        double low, high;
        int delta;
        double newLow, newHigh;
    };
    const Case cases[] = {
        {80, 95, 120, 83, 98},   {80, 95, -120, 77, 92},  {98, 99, 120, 99, 100},
        {80, 100, 120, 80, 100}, // the top handle is at the maximum: nothing moves
        {0, 30, -120, 0, 30},    // the low handle is at the minimum
        {10, 30, 39, 10, 30},    {10, 30, -39, 10, 30}, // less than a unit
        {10, 30, -40, 9, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << "/" << c.high << " delta " << c.delta);
        VerticalRangeSliderWidget slider;
        Prepare(slider, c.low, c.high);
        Wheel(slider, c.delta);
        EXPECT_EQ(slider.lowValue(), c.newLow);
        EXPECT_EQ(slider.highValue(), c.newHigh);
    }
}

TEST(VerticalRangeSliderWidgetTest, ClicksAndDoubleClicks)
{
    VerticalRangeSliderWidget slider;
    Prepare(slider, 20, 40);
    slider.show();
    SignalLog log(slider);

    // A left click grabs the bar, so it is no click; one without the left button is.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(10, 60));
    EXPECT_EQ(log.take(), QStringList());
    QTest::mouseClick(&slider, Qt::RightButton, {}, QPoint(10, 60));
    EXPECT_EQ(log.take(), QStringList{"clicked"});
    QTest::mouseDClick(&slider, Qt::LeftButton, {}, QPoint(10, 60));
    EXPECT_TRUE(log.take().contains("doubleClicked"));
    EXPECT_EQ(slider.lowValue(), 20);
    EXPECT_EQ(slider.highValue(), 40);
}

TEST(VerticalRangeSliderWidgetTest, SelectedRangeGreysOutWhenDisabled)
{
    // Track x 12..16; the selected range runs between the handle tops 119 and 159.
    VerticalRangeSliderWidget slider;
    Prepare(slider, 20, 40);
    EXPECT_EQ(slider.grab().toImage().pixelColor(14, 140), QColor(30, 144, 255));
    EXPECT_EQ(slider.grab().toImage().pixelColor(14, 60), QColor(208, 208, 208));
    slider.setEnabled(false);
    EXPECT_EQ(slider.grab().toImage().pixelColor(14, 140), QColor(Qt::darkGray));
    slider.setEnabled(true);
    EXPECT_EQ(slider.grab().toImage().pixelColor(14, 140), QColor(30, 144, 255));
}

TEST(SPLVerticalRangeSliderWidgetTest, LevelsAndRowsMapBothWays)
{
    // 130 pixels high: the scale runs from row 1 (maximum) to row 130 - 10 - 2 = 118.
    SPLVerticalRangeSliderWidget bar;
    bar.resize(60, 130);
    bar.setMaximum(110);
    bar.setMinimum(80);
    const std::pair<double, double> levelToRow[] = {{110, 1}, {80, 118}, {95, 59.5}, {70, 118}, {120, 1}};
    for (const auto& [level, row] : levelToRow)
        EXPECT_DOUBLE_EQ(bar.SPLToHeight(level), row) << level;
    const std::pair<double, double> rowToLevel[] = {{1, 110}, {118, 80}, {59.5, 95}, {0, 110}, {125, 80}};
    for (const auto& [row, level] : rowToLevel)
        EXPECT_DOUBLE_EQ(bar.HeightToSPL(row), level) << row;

    // An empty range: both handles at the bottom (1 + 122), levels in the middle.
    bar.setMaximum(90);
    bar.setMinimum(90);
    EXPECT_EQ(bar.lowHandleRect().top(), 123);
    EXPECT_EQ(bar.topHandleRect().top(), 123);
    EXPECT_DOUBLE_EQ(bar.SPLToHeight(90), 59.5);
    EXPECT_DOUBLE_EQ(bar.HeightToSPL(40), 90);
}

TEST(SPLVerticalRangeSliderWidgetTest, NineLabelsFromTheTop)
{
    struct Case
    {
        double minimum, maximum;
        QStringList texts;
    };
    const Case cases[] = {
        {80, 110, {"110", "107", "104", "101", "98", "95", "92", "89", "86"}},
        {36, 132, {"132", "120", "108", "96", "84", "72", "60", "48", "36"}},
        {0, 10, {"10", "9", "8", "7", "6", "5", "4", "3", "2"}}, // a step of 1.25 counts as 1
    };
    for (const Case& c : cases) {
        SPLVerticalRangeSliderWidget bar;
        bar.resize(60, 130);
        bar.setMaximum(c.maximum);
        bar.setMinimum(c.minimum);
        bar.MakeLabels();
        QStringList texts;
        for (const auto& label : bar.labels())
            texts << label.text;
        EXPECT_EQ(texts, c.texts);
    }

    // With the lower handle at 95 dB (top 1 + 122 / 2 = 62), labels whose row less 5 is
    // at or below it are light: 92 dB at row 71.2 is, 95 dB at row 59.5 is not.
    SPLVerticalRangeSliderWidget bar;
    bar.resize(60, 130);
    bar.setMaximum(110);
    bar.setMinimum(80);
    bar.setFirstValue(95);
    bar.MakeLabels();
    std::vector<bool> light;
    for (const auto& label : bar.labels())
        light.push_back(label.light);
    EXPECT_EQ(light, (std::vector<bool>{false, false, false, false, false, false, true, true, true}));
    EXPECT_NEAR(bar.labels()[6].y, 71.2, 1e-9);
}

TEST(SPLVerticalRangeSliderWidgetTest, GradientFollowsTheColourFunction)
{
    SPLVerticalRangeSliderWidget bar;
    bar.resize(60, 130);
    bar.setSliderBarHeight(60);
    bar.setMaximum(110);
    bar.setMinimum(80);
    bar.setSecondValue(110);

    // No colour function: magenta.
    QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(45, 60), QColor(255, 0, 255));

    // 95 dB lies at row 59.5: rows above are red, rows below blue, the foot as 80 dB.
    bar.setColorFunction([](double level) { return level >= 95 ? QColor(Qt::red) : QColor(Qt::blue); });
    image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(45, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(45, 59), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(45, 60), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(45, 124), QColor(Qt::blue));
}
