// The live SPL map strip: its widgets in row order, the visibility rules of the two
// switches, the Recalculate action, and the status text while the engine calculates.
// These tests run without the program's application object, so the poll finds no engine.
#include "GridControl/EditorTestSupport.h"
#include "support/UiTestFixture.h"

#include "src/data/App/OrvaleApp.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <map>
#include <vector>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;

namespace {

using Event = BoundPropertyEvent;

// Each test gets a new panel and a new recorder. The recorder hears nothing until a test installs
// it as the panel's listener, so tests that only look at state leave it out. Widgets are reached
// through the panel's widget tree, by object name or by label text, so renaming either one breaks
// these lookups.
class SplLiveMapControlsTest : public test::UiTestFixture
{
protected:
    QWidget* widget(const char* name) const
    {
        return panel.getWidget()->findChild<QWidget*>(QString::fromLatin1(name));
    }
    // Finds labels that are looked up by their text. The match is exact, colon included, and the
    // result is null when no label carries the text.
    QLabel* labelWithText(const QString& text) const
    {
        for (QLabel* label : panel.getWidget()->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
    // Asks whether the widget would show if the panel were shown. Most tests here never show the
    // panel, and isVisible() would then be false for every widget. A widget that isn't found
    // counts as hidden.
    bool shows(QWidget* w) const { return w != nullptr && w->isVisibleTo(panel.getWidget()); }
    QString status() const { return qobject_cast<QLabel*>(widget("CalcEngineStatusLabel"))->text(); }

    // Shown or hidden: auto-calculate switch, its label, status label, Recalculate button.
    std::vector<bool> visibility() const
    {
        return {shows(widget("Spl_AutoCalculate")), shows(labelWithText("Auto-calculate:")),
                shows(widget("CalcEngineStatusLabel")), panel.isRecalculateVisible()};
    }

    SplLiveMapControls panel;
    EventRecorder recorder;
};

} // namespace

TEST_F(SplLiveMapControlsTest, OneRowOfSwitchesStatusAndButtonStartingMapOnAutoOff)
{
    EXPECT_EQ(panel.getWidget()->objectName(), "SplLiveMapControls");
    // Column of each widget in row 0.
    std::map<QString, int> columns;
    auto* grid = qobject_cast<QGridLayout*>(panel.getWidget()->layout());
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* w = grid->itemAt(i)->widget();
        // Layout items without a widget, such as spacers, have no name to record.
        if (w == nullptr)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, 0);
        const auto* label = qobject_cast<QLabel*>(w);
        // A widget without an object name is keyed by its label text in single quotes, so it has
        // to be a QLabel. The two blank labels keep separate entries only because their lengths
        // differ, 14 and 16 spaces.
        const QString key = !w->objectName().isEmpty() ? w->objectName() : QString("'%1'").arg(label->text());
        columns[key] = column;
    }
    const std::map<QString, int> expected = {
        {"'Show SPL Map:'", 0}, {"Spl_ShowSplMap", 1}, {"'" + QString(14, ' ') + "'", 2}, {"'Auto-calculate:'", 3},
        {"Spl_AutoCalculate", 4}, {"'" + QString(16, ' ') + "'", 5}, {"CalcEngineStatusLabel", 6},
        {"Spl_RecalculateButton", 8}};
    // Comparing whole maps also catches an extra widget. Column 7 is missing from the expected
    // map, so a widget placed there fails the test.
    EXPECT_EQ(columns, expected);

    auto* button = qobject_cast<QPushButton*>(widget("Spl_RecalculateButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Recalculate");
    EXPECT_EQ(button->size(), QSize(160, 24));
    EXPECT_FALSE(button->isCheckable());
    EXPECT_EQ(button->toolTip(), "Recalculate the SPL map");
    EXPECT_EQ(widget("Spl_ShowSplMap")->toolTip(), "Show/hide the SPL map");
    EXPECT_EQ(widget("Spl_AutoCalculate")->toolTip(), "Automatically calculate SPL as objects in the venue change");

    // The starting values were set quietly: every widget shows, no status text.
    EXPECT_EQ(panel.findProperty("Spl_ShowSplMap")->boundValue(), QVariant(true));
    EXPECT_EQ(panel.findProperty("Spl_AutoCalculate")->boundValue(), QVariant(false));
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(panel.isSplCalculating());
}

TEST_F(SplLiveMapControlsTest, SwitchValuesShowAndHideTheWidgets)
{
    panel.setPropertyEventListener(&recorder);
    struct Step
    {
        const char* name;
        bool value;
        std::vector<bool> visible; // auto switch, auto label, status, Recalculate
    };
    // The steps build on each other, each starting from the state the previous one left. The
    // button depends on which switch was set last, not just on the two values: the fifth and sixth
    // steps both end with map off and auto off, yet the button is hidden after the fifth and shown
    // after the sixth.
    const Step steps[] = {
        {"Spl_ShowSplMap", false, {false, false, false, false}},
        {"Spl_AutoCalculate", true, {false, false, false, false}},
        {"Spl_ShowSplMap", true, {true, true, true, false}},   // auto on: no button
        {"Spl_AutoCalculate", false, {true, true, true, true}},
        {"Spl_ShowSplMap", false, {false, false, false, false}},
        {"Spl_AutoCalculate", false, {false, false, false, true}}, // whatever the map switch says
        {"Spl_AutoCalculate", true, {false, false, false, false}},
        {"Spl_ShowSplMap", true, {true, true, true, false}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + (s.value ? " on" : " off"));
        panel.updateBoundPropertyValue(s.name, s.value);
        // The value is kept even when the switch itself is hidden, as in the second step.
        EXPECT_EQ(panel.findProperty(s.name)->boundValue(), QVariant(s.value));
        EXPECT_EQ(visibility(), s.visible);
        // The map switch and its label never hide.
        EXPECT_TRUE(shows(widget("Spl_ShowSplMap")));
        EXPECT_TRUE(shows(labelWithText("Show SPL Map:")));
    }
    // Values from the model are not reported back.
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(SplLiveMapControlsTest, UserSwitchesAndRecalculateReachTheListener)
{
    panel.setPropertyEventListener(&recorder);
    Host host(panel.getWidget());

    QTest::mouseClick(widget("Spl_AutoCalculate"), Qt::LeftButton);
    Host::settle();
    EXPECT_FALSE(panel.isRecalculateVisible());
    QTest::mouseClick(widget("Spl_ShowSplMap"), Qt::LeftButton);
    Host::settle();
    EXPECT_FALSE(shows(widget("Spl_AutoCalculate")));
    std::vector<std::pair<QString, QVariant>> changes;
    for (const auto& r : recorder.reports)
        if (r.event == Event::ValueChanged)
            changes.emplace_back(r.name, r.value);
    // Other kinds of event are filtered out above. Each click must give exactly one value change,
    // in click order.
    EXPECT_EQ(changes, (std::vector<std::pair<QString, QVariant>>{{"Spl_AutoCalculate", true},
                                                                  {"Spl_ShowSplMap", false}}));

    // The clicks left auto on and the map off, which hides the button. Both are set back so it can
    // be clicked, and the reports so far are dropped.
    panel.updateBoundPropertyValue("Spl_ShowSplMap", true);
    panel.updateBoundPropertyValue("Spl_AutoCalculate", false);
    recorder.reports.clear();
    auto* button = qobject_cast<QPushButton*>(widget("Spl_RecalculateButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    Host::settle();
    std::vector<orvale::test::Report> actions;
    for (const auto& r : recorder.reports)
        if (r.event == Event::Action)
            actions.push_back(r);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].name, "Spl_RecalculateButton");
    // The action carries no value, only the button's name.
    EXPECT_FALSE(actions[0].value.isValid());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(panel.isRecalculateVisible());
}

TEST_F(SplLiveMapControlsTest, StatusTextCountsDotsWhileCalculatingAndClearsWhenIdle)
{
    // An engine busy for 4.5 s seen by five ticks, then idle.
    const std::pair<bool, const char*> ticks[] = {
        {true, "SPL calculating"},   {true, "SPL calculating."}, {true, "SPL calculating.."},
        {true, "SPL calculating..."}, {true, "SPL calculating"},  {false, ""},
        {true, "SPL calculating"},   {false, ""},                {false, ""}};
    // The text depends on the number of calls, not on time. Dots run from none to three, and the
    // fifth busy tick wraps to none. An idle tick also restarts the count: without that, the
    // seventh tick would show one dot.
    for (const auto& [busy, text] : ticks) {
        panel.updateCalcEngineStatus(busy);
        EXPECT_EQ(status(), text);
        EXPECT_EQ(panel.isSplCalculating(), busy);
    }
}

TEST_F(SplLiveMapControlsTest, WithoutApplicationObjectThePollFindsNoCalculation)
{
    ASSERT_EQ(OrvaleApp::Get(), nullptr);
    // Busy is set first because the panel starts out idle; otherwise the final check would pass
    // even if the poll did nothing.
    panel.updateCalcEngineStatus(true);
    panel.pollCalcEngineStatus();
    EXPECT_FALSE(panel.isSplCalculating());
}
