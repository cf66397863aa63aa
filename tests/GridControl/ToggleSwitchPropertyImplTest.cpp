/*
 * Tests a toggle that has two forms: a small off/on switch with a sliding knob, and a larger one
 * with free labels. The value changes and is reported at once, while the knob follows through the
 * event loop, so the tests read the value straight away but must wait for the offset. Model
 * values, clicks, keys and the test-tool property all act on the same value and differ in when
 * they report. The last test renders both forms to images and compares single pixels.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QImage>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class ToggleSwitchTest : public test::UiTestFixture
{
};

// Runs the event loop until the knob stops, at most two seconds.
void waitForKnob(ToggleSwitchPropertyImpl& toggle, int offset)
{
    (void)QTest::qWaitFor([&] { return toggle.offset() == offset; }, 2000);
}

} // namespace

TEST_F(ToggleSwitchTest, ModelValuesSwitchWithoutReportAndSlideTheKnob)
{
    std::unique_ptr<ToggleSwitchPropertyImpl> toggle(new ToggleSwitchPropertyImpl(QStringLiteral("Spl_ShowSplMap")));
    EventRecorder recorder;
    toggle->setPropertyEventListener(&recorder);
    EXPECT_EQ(toggle->offset(), 7);
    EXPECT_EQ(toggle->size(), QSize(35, 20));

    toggle->setBoundValue(true, false);
    EXPECT_EQ(toggle->boundValue(), QVariant(true));
    EXPECT_EQ(toggle->offset(), 7); // the slide starts on the next turn of the event loop
    // The helper discards the result of the wait, so a knob that never arrives shows up only in
    // the offset check that follows.
    waitForKnob(*toggle, 21);       // 35 wide less the 14-pixel knob
    EXPECT_EQ(toggle->offset(), 21);
    EXPECT_TRUE(recorder.reports.empty());

    // Here the second argument decides on the report, not whether the value changed.
    toggle->setBoundValue(true, true); // already on: accepted and reported, no slide
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
    EXPECT_EQ(recorder.reports[0].value, QVariant(true));

    LogCapture log;
    // QVariant could convert both 0 and "true" to a bool, but only a real bool is accepted. The
    // count stays at one and the switch stays on.
    toggle->setBoundValue(0, true);
    toggle->setBoundValue(QStringLiteral("true"), true);
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_TRUE(log.contains("Boolean is the expected type for this property"));

    // Disabling with clear turns the switch off without a report, so the count is still one.
    toggle->setBoundPropertyEnabled(false, true);
    EXPECT_EQ(toggle->boundValue(), QVariant(false));
    EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST_F(ToggleSwitchTest, ClicksAndKeysToggleAndReportAtOnce)
{
    auto* toggle = new ToggleSwitchPropertyImpl(QStringLiteral("Spl_AutoCalculate"));
    EventRecorder recorder;
    toggle->setPropertyEventListener(&recorder);
    Host host(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
    EXPECT_EQ(recorder.reports[0].value, QVariant(true));
    EXPECT_EQ(toggle->offset(), 7); // reported before the knob moves

    toggle->setBoundPropertyFocus(true);
    // The click left the switch on, so the three keys give off, on and off. Their reports start at
    // index 2, because FocusGained takes index 1.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(toggle, key);
    const std::vector<Event> expected{Event::ValueChanged, Event::FocusGained, Event::ValueChanged,
                                      Event::ValueChanged, Event::ValueChanged};
    ASSERT_EQ(recorder.kinds(), expected);
    EXPECT_EQ(recorder.reports[2].value, QVariant(false));
    EXPECT_EQ(recorder.reports[3].value, QVariant(true));
    EXPECT_EQ(recorder.reports[4].value, QVariant(false));
}

TEST_F(ToggleSwitchTest, TestToolSetsTheSwitchByLabelIgnoringCase)
{
    std::unique_ptr<ToggleSwitchPropertyImpl> toggle(new ToggleSwitchPropertyImpl(QStringLiteral("Spl_ShowSplMap")));
    EventRecorder recorder;
    toggle->setPropertyEventListener(&recorder);
    EXPECT_EQ(toggle->property("squish_display_value"), QVariant(QStringLiteral("OFF")));
    toggle->setProperty("squish_display_value", QStringLiteral("on"));
    // Reading gives the switch's own label, "ON", not the spelling that was written.
    EXPECT_EQ(toggle->property("squish_display_value"), QVariant(QStringLiteral("ON")));
    toggle->setProperty("squish_display_value", QStringLiteral("On")); // already on
    // Only the first write is reported. Setting the state it already has is silent here, unlike
    // setBoundValue with reporting requested.
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});

    LogCapture log;
    // An unknown label is logged and leaves the switch as it was, so it stays on.
    toggle->setProperty("squish_display_value", QStringLiteral("maybe"));
    EXPECT_EQ(toggle->boundValue(), QVariant(true));
    EXPECT_TRUE(log.contains("Label specified does not match label of OFF/ON switch of the toggle property"));
}

TEST_F(ToggleSwitchTest, OtherLabelsMakeALabelledToggle)
{
    struct Case
    {
        const char* off;
        const char* on;
        bool offOn;
    };
    // Choosing the form is case-sensitive, unlike the test tool's matching: "OFF" and "ON" give
    // the small form, 20 high and at most 35 wide, while "Off" and "On" give the labelled one, 24
    // high with no width limit (QWIDGETSIZE_MAX is Qt's default maximum).
    for (const Case& c : {Case{"OFF", "ON", true}, Case{"Off", "On", false}, Case{"m", "ft", false}}) {
        ToggleSwitchPropertyImpl toggle(QStringLiteral("Units"));
        toggle.configureToggleSwitch(c.off, c.on);
        EXPECT_EQ(toggle.isOffOnToggle(), c.offOn) << c.off;
        EXPECT_EQ(toggle.height(), c.offOn ? 20 : 24);
        EXPECT_EQ(toggle.maximumWidth(), c.offOn ? 35 : QWIDGETSIZE_MAX);
    }
    ToggleSwitchPropertyImpl toggle(QStringLiteral("Units"));
    // Both labels are required: a null string on either side throws.
    EXPECT_THROW(toggle.configureToggleSwitch(QString(), QStringLiteral("ON")), std::logic_error);
    EXPECT_THROW(toggle.configureToggleSwitch(QStringLiteral("OFF"), QString()), std::logic_error);
}

TEST_F(ToggleSwitchTest, DarkTracksDifferBetweenTheTwoForms)
{
    // The off switch's track is #3b3b3b, the labelled toggle's #3d3d3d; both sampled
    // where no knob, thumb or label covers them.
    ToggleSwitchPropertyImpl offOn(QStringLiteral("A"));
    // The theme has to be set before grab(), which paints the widget as it is at that moment,
    // without it being shown.
    offOn.onAppThemeChanged(UiTypes::Night);
    const QImage offOnImage = offOn.grab().toImage();
    EXPECT_EQ(offOnImage.pixelColor(28, 10).name(), "#3b3b3b");

    ToggleSwitchPropertyImpl labelled(QStringLiteral("B"));
    labelled.configureToggleSwitch(QStringLiteral("Top"), QStringLiteral("Right"));
    // The labels must be set before this, since the off/on form is held to 35 pixels and could not
    // grow to 200. Each half is then 100 wide, so x = 190 falls on the bare track and x = 50 on
    // the thumb, which is at the left while the toggle is off.
    labelled.resize(200, 24);
    labelled.onAppThemeChanged(UiTypes::Night);
    const QImage labelledImage = labelled.grab().toImage();
    EXPECT_EQ(labelledImage.pixelColor(190, 3).name(), "#3d3d3d");
    EXPECT_EQ(labelledImage.pixelColor(50, 3).name(), "#cccccc"); // the thumb on the off half
}
