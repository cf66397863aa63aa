/*
 * Tests the combo box editor's reports: silent for values the program sets without notification,
 * ValueChanged for a change of option, Action for an option merely highlighted in the open list. A
 * further ValueChanged follows from the event loop after a list the user opened has closed, which
 * is why the tests let the host settle before comparing. Disabling, hiding or a new value from the
 * program keeps that late report from coming.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QAbstractItemView>

#include <functional>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class ComboBoxTest : public test::UiTestFixture
{
protected:
    // Returns a combo box the caller must own or place in a host. With the options filled in, the
    // first one, 125 Hz, is selected.
    static ComboBoxPropertyImpl* makeCombo()
    {
        auto* combo = new ComboBoxPropertyImpl(QStringLiteral("Spl_Freq"));
        combo->setSelectableOptions({QStringLiteral("125 Hz"), QStringLiteral("250 Hz"), QStringLiteral("500 Hz")});
        return combo;
    }
};

} // namespace

TEST_F(ComboBoxTest, ModelValuesSelectOptionsWithoutEcho)
{
    std::unique_ptr<ComboBoxPropertyImpl> combo(makeCombo());
    EventRecorder recorder;
    combo->setPropertyEventListener(&recorder);
    EXPECT_EQ(combo->boundValue(), QVariant(QStringLiteral("125 Hz")));

    combo->setBoundValue(QStringLiteral("500 Hz"), false);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(recorder.reports.empty());

    combo->setBoundValue(QStringLiteral("250 Hz"), true);
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
    EXPECT_EQ(recorder.reports[0].value, QVariant(QStringLiteral("250 Hz")));

    LogCapture log;
    // Options are matched with regard to case, so "hz" is not "Hz": index 1 stays selected and the
    // refusal is only logged.
    combo->setBoundValue(QStringLiteral("250 hz"), true);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_TRUE(log.contains("Bound value specified is not a combo box option"));

    // Refilling reports nothing either, and an empty list refuses every value.
    combo->setSelectableOptions({});
    EXPECT_EQ(combo->boundValue(), QVariant(QString()));
    // The empty box already reads back an empty string, yet setting that same value is refused
    // too, as it is not an option.
    combo->setBoundValue(QString(), true);
    EXPECT_EQ(recorder.reports.size(), 1u);
}

TEST_F(ComboBoxTest, UserPicksHighlightsAndFocusAreReported)
{
    auto* combo = makeCombo();
    EventRecorder recorder;
    combo->setPropertyEventListener(&recorder);
    Host host(combo);
    combo->setBoundPropertyFocus(true);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The list opens on 125 Hz, so two steps down highlight 250 Hz and then 500 Hz, and Return
    // picks the latter.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The report sent after the list closes comes through the event loop, so it has to arrive
    // before the focus moves on.
    Host::settle();
    host.other->setFocus();
    EXPECT_EQ(recorder.reports.front().event, Event::FocusGained);
    EXPECT_EQ(recorder.reports.back().event, Event::FocusLost);
    // Opening the list, the popup takes and gives back the focus; the choices seen are
    // the highlights, the pick when the text changed and the pick again once the list closed.
    std::vector<std::pair<Event, QString>> choices;
    for (const auto& r : recorder.reports) {
        if (r.event == Event::Action || r.event == Event::ValueChanged)
            choices.emplace_back(r.event, r.value.toString());
    }
    const std::vector<std::pair<Event, QString>> lastFour{{Event::Action, "250 Hz"},
                                                          {Event::Action, "500 Hz"},
                                                          {Event::ValueChanged, "500 Hz"},
                                                          {Event::ValueChanged, "500 Hz"}};
    // Guards the iterator arithmetic below, which steps back four entries from the end.
    ASSERT_GE(choices.size(), 4u);
    EXPECT_EQ((std::vector<std::pair<Event, QString>>(choices.end() - 4, choices.end())), lastFour);
    for (auto it = choices.begin(); it != choices.end() - 4; ++it)
        EXPECT_EQ(it->first, Event::Action); // the option highlighted as the list opens
}

TEST_F(ComboBoxTest, DisablingWithClearSelectsTheFirstOptionSilentlyAndGreysTheText)
{
    auto* combo = makeCombo();
    EventRecorder recorder;
    combo->setPropertyEventListener(&recorder);
    Host host(combo);
    combo->setBoundValue(QStringLiteral("500 Hz"), false);
    // Without clearing, disabling keeps option 2 and changes only the colours and the focus
    // policy.
    combo->setBoundPropertyEnabled(false, false);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(combo->styleSheet().startsWith(
        QStringLiteral("QComboBox { background-color: #e0e0e0; color: #cccccc; }QComboBox:focus {")));
    EXPECT_EQ(combo->focusPolicy(), Qt::NoFocus);
    // With clearing, the box falls back to its first option, and the listener is not told.
    combo->setBoundPropertyEnabled(false, true);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(recorder.reports.empty());

    combo->setBoundPropertyEnabled(true, false);
    combo->onAppThemeChanged(UiTypes::Night);
    EXPECT_EQ(combo->styleSheet(), QStringLiteral("QComboBox { background-color: #3b3b3b; color: #FFFFFF; }"
                                                  "QComboBox:focus { border: 1px solid #FFFFFF; }"));
    // Goes past setBoundValue, so the editor takes the change for the user's and reports it.
    combo->setCurrentIndex(1); // as a user pick does
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
}

TEST_F(ComboBoxTest, TestToolSetsTheShownOptionAsAUserPick)
{
    std::unique_ptr<ComboBoxPropertyImpl> combo(makeCombo());
    EventRecorder recorder;
    combo->setPropertyEventListener(&recorder);
    // Unlike setBoundValue without notification, writing the displayed text counts as a pick and
    // is reported once.
    combo->setProperty("squish_display_value", QStringLiteral("250 Hz"));
    EXPECT_EQ(combo->property("squish_display_value"), QVariant(QStringLiteral("250 Hz")));
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
    EXPECT_EQ(recorder.reports[0].value, QVariant(QStringLiteral("250 Hz")));
}

// Qt closes the list also when the box is disabled or hidden, list or not; the report that
// settles a listener after the list closes comes only for a list the user opened, and
// never for a value the program put in before it came.
TEST_F(ComboBoxTest, OnlyAListTheUserOpenedReportsItsValueOnceClosed)
{
    // One way for the list to close, or for the box to be disabled or hidden, with the Action and
    // ValueChanged reports expected from it. Focus reports are left out of the comparison.
    struct Case
    {
        const char* what;
        std::function<void(ComboBoxPropertyImpl*)> act;
        std::vector<std::pair<Event, QString>> reported;
    };
    const Case cases[] = {
        {"disabled and reset, as a panel whose item is no longer selected",
         [](ComboBoxPropertyImpl* c) { c->setBoundPropertyEnabled(false, true); },
         {}},
        {"disabled, keeping its value", [](ComboBoxPropertyImpl* c) { c->setBoundPropertyEnabled(false, false); }, {}},
        {"disabled, keeping its value, while its list is open (as when its item gets locked)",
         [](ComboBoxPropertyImpl* c) {
             c->showPopup();
             // Moves the highlight from 500 Hz up to 250 Hz without picking it. Disabling then
             // closes the list, so the highlight is reported but no value is.
             QTest::keyClick(c->view(), Qt::Key_Up);
             c->setBoundPropertyEnabled(false, false);
         },
         {{Event::Action, "250 Hz"}}},
        {"hidden", [](ComboBoxPropertyImpl* c) { c->hide(); }, {}},
        {"asked to close a list that is not open", [](ComboBoxPropertyImpl* c) { c->hidePopup(); }, {}},
        {"list closed without a pick",
         [](ComboBoxPropertyImpl* c) {
             c->showPopup();
             // Escape closes the list with nothing picked, yet the unchanged 500 Hz is still
             // reported once, so a listener that followed the highlights gets back to the real
             // value.
             QTest::keyClick(c->view(), Qt::Key_Escape);
         },
         {{Event::ValueChanged, "500 Hz"}}},
        {"list closed without a pick, then a value from the model",
         [](ComboBoxPropertyImpl* c) {
             c->showPopup();
             QTest::keyClick(c->view(), Qt::Key_Escape);
             // Arrives before the event loop has delivered the late report, which must then be
             // dropped rather than sent with the old or the new value.
             c->setBoundValue(QStringLiteral("125 Hz"), false);
         },
         {}},
        {"list closed without a pick, then the box reset while disabled",
         [](ComboBoxPropertyImpl* c) {
             c->showPopup();
             QTest::keyClick(c->view(), Qt::Key_Escape);
             // Resetting the box is also a write by the program, so it cancels the late report in
             // the same way.
             c->setBoundPropertyEnabled(false, true);
         },
         {}},
        {"a pick",
         [](ComboBoxPropertyImpl* c) {
             c->showPopup();
             QTest::keyClick(c->view(), Qt::Key_Up);
             // A pick reports its value twice, first when the selected option changes and again
             // once the list has closed.
             QTest::keyClick(c->view(), Qt::Key_Return);
         },
         {{Event::Action, "250 Hz"}, {Event::ValueChanged, "250 Hz"}, {Event::ValueChanged, "250 Hz"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* combo = makeCombo();
        Host host(combo);
        // Done before the recorder is attached. It puts the box on the last option, so a single Up
        // in a case always means 250 Hz.
        combo->setBoundValue(QStringLiteral("500 Hz"), false);
        EventRecorder recorder;
        combo->setPropertyEventListener(&recorder);
        c.act(combo);
        // Gives a late report the chance to arrive; without it, the cases that expect none would
        // pass without proving anything.
        Host::settle();
        std::vector<std::pair<Event, QString>> reported;
        for (const auto& r : recorder.reports)
            if (r.event == Event::Action || r.event == Event::ValueChanged)
                reported.emplace_back(r.event, r.value.toString());
        // Opening the list highlights the option shown.
        if (!reported.empty() && reported.front() == std::pair<Event, QString>{Event::Action, "500 Hz"})
            reported.erase(reported.begin());
        EXPECT_EQ(reported, c.reported);
    }
}
