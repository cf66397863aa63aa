/*
 * Exercises an editor built from a slider and two step buttons, checking the integers and focus
 * events it reports. Buttons, slider moves and the test-tool property report each change of value,
 * while model values set with false as the second argument stay silent. The tests reach the child
 * widgets by object name, and most of them compare the whole list of reports, so an extra or
 * repeated report fails as well.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/MySlider.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <climits>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class SliderTest : public test::UiTestFixture
{
protected:
    static SliderPropertyImpl* makeSlider(int min = 1, int max = 100)
    {
        auto* slider = new SliderPropertyImpl(QStringLiteral("Toolbar_SliderPlan"));
        slider->configure(min, max);
        return slider;
    }

    template <typename T>
    static T* child(const SliderPropertyImpl& slider, const char* suffix)
    {
        // Child names are the editor's name plus a suffix, so the prefix must stay equal to the
        // name given in makeSlider; otherwise findChild returns null.
        return slider.findChild<T*>(QStringLiteral("Toolbar_SliderPlan") + QLatin1String(suffix));
    }

    static std::vector<int> values(const EventRecorder& recorder)
    {
        std::vector<int> result;
        for (const auto& r : recorder.reports) {
            // Any other kind of event fails the calling test, so comparing the values also proves
            // that no focus event came in between.
            EXPECT_EQ(r.event, Event::ValueChanged);
            result.push_back(r.value.toInt());
        }
        return result;
    }
};

} // namespace

TEST_F(SliderTest, ButtonsStepByOneWithinTheRange)
{
    std::unique_ptr<SliderPropertyImpl> slider(makeSlider());
    EventRecorder recorder;
    slider->setPropertyEventListener(&recorder);
    slider->setBoundValue(100, false);
    // The value is already at the maximum of 100, so this click reports nothing and the first
    // report is the 99 from the next one.
    child<MyPropertyButton>(*slider, "AddButton")->click();
    child<MyPropertyButton>(*slider, "SubtractButton")->click();
    EXPECT_EQ(values(recorder), std::vector<int>{99});

    child<MySlider>(*slider, "Slider")->setValue(60); // as a drag does, step by step
    EXPECT_EQ(values(recorder), (std::vector<int>{99, 60}));
}

TEST_F(SliderTest, ModelValuesMustBeIntegers)
{
    std::unique_ptr<SliderPropertyImpl> slider(makeSlider());
    EventRecorder recorder;
    slider->setPropertyEventListener(&recorder);
    slider->setBoundValue(75, false);
    // A string is accepted when all of it reads as an integer; "7x" below is not.
    slider->setBoundValue(QStringLiteral("80"), false);
    EXPECT_EQ(slider->boundValue(), QVariant(80));
    slider->setBoundValue(500, false); // limited by the slider
    EXPECT_EQ(slider->boundValue(), QVariant(100));
    EXPECT_TRUE(recorder.reports.empty());

    LogCapture log;
    // Refused values change nothing and report nothing, even with reporting requested.
    slider->setBoundValue(QStringLiteral("7x"), true);
    slider->setBoundValue(2.5, true);
    EXPECT_EQ(slider->boundValue(), QVariant(100));
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_TRUE(log.contains("Unexpected bound value type received"));
    EXPECT_THROW(slider->configure(5, 5), std::logic_error);
    EXPECT_TRUE(log.contains("min is greater than or equal to max"));
}

TEST_F(SliderTest, TestToolStepsRelativeToTheValue)
{
    struct Case
    {
        int start;
        QVariant steps;
        std::vector<int> reported;
    };
    // Each unit step gives its own report: 50 with -3 passes 49, 48 and 47, and 98 with 5 stops
    // after 99 and 100. Only an integer counts as steps, so 2.0 and "2" are ignored, although
    // setBoundValue takes a numeric string.
    const Case cases[] = {
        {50, -3, {49, 48, 47}},
        {50, 0, {}},
        {98, 5, {99, 100}},
        // Far more steps than the range: bounded by the range, ends at the limit.
        {3, INT_MIN, {2, 1}},
        {99, INT_MAX, {100}},
        {50, QVariant(2.0), {}},
        {50, QVariant(QStringLiteral("2")), {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SliderPropertyImpl> slider(makeSlider());
        slider->setBoundValue(c.start, false);
        EventRecorder recorder;
        slider->setPropertyEventListener(&recorder);
        slider->setProperty("squish_display_value", c.steps);
        EXPECT_EQ(values(recorder), c.reported) << c.start << " " << c.steps.toString().toStdString();
    }
}

TEST_F(SliderTest, DisablingWithClearCentresTheValueAndReportsIt)
{
    std::unique_ptr<SliderPropertyImpl> slider(makeSlider());
    EventRecorder recorder;
    slider->setPropertyEventListener(&recorder);
    slider->setBoundValue(80, false);
    slider->setBoundPropertyEnabled(false, true);
    // The middle of 1 to 100 is 50.5, and the expected value is 50. Clearing reports this change,
    // unlike a silent model value.
    EXPECT_EQ(values(recorder), std::vector<int>{50});
    slider->setBoundPropertyEnabled(false, true); // already 50: no change, no report
    EXPECT_EQ(values(recorder), std::vector<int>{50});
    EXPECT_EQ(child<MySlider>(*slider, "Slider")->focusPolicy(), Qt::NoFocus);
}

TEST_F(SliderTest, ChildFocusIsReportedAsTheEditorsFocus)
{
    auto* slider = makeSlider();
    EventRecorder recorder;
    slider->setPropertyEventListener(&recorder);
    Host host(slider);
    // The slider child takes no focus until the editor has been enabled through
    // setBoundPropertyEnabled.
    EXPECT_EQ(child<MySlider>(*slider, "Slider")->focusPolicy(), Qt::NoFocus);
    slider->setBoundPropertyEnabled(true, false);
    EXPECT_EQ(child<MySlider>(*slider, "Slider")->focusPolicy(), Qt::TabFocus);
    child<MyPropertyButton>(*slider, "SubtractButton")->setFocus(Qt::TabFocusReason);
    slider->setBoundPropertyFocus(true);
    EXPECT_TRUE(slider->boundPropertyFocus());
    host.other->setFocus();
    // Focus moves between children are not hidden. The button gives the first gain,
    // setBoundPropertyFocus takes the focus from it and adds a loss and a gain, and host.other
    // causes the final loss.
    const std::vector<Event> expected{Event::FocusGained, Event::FocusLost, Event::FocusGained, Event::FocusLost};
    EXPECT_EQ(recorder.kinds(), expected);
}
