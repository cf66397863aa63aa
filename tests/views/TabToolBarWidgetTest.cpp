// The main tab bar: exactly one page button highlighted, page clicks passed on to the
// listener, focus events dropped.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/TabToolBarWidget.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <vector>

using namespace orvale;

namespace {

// Keeps the event and the property name but not the value, so comparisons against these pairs say
// nothing about what value was reported.
struct Recorder : IBindablePropertyEventListener
{
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant&) override
    {
        events.emplace_back(event, name);
    }
    std::vector<std::pair<BoundPropertyEvent, QString>> events;
};

class TabToolBarWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { m_bar.setPropertyEventListener(&m_recorder); }

    // Venue, speakers, report: highlighted or not.
    std::vector<bool> highlighted() const
    {
        std::vector<bool> result;
        // Each name must be known to the bar, because the result of findProperty is dereferenced
        // at once. The order here fixes the order of the expected vectors.
        for (const char* name : {"buttonVenueTab", "buttonSpeakerTab", "buttonBomTab"})
            result.push_back(m_bar.findProperty(name)->boundValue().toBool());
        return result;
    }

    QAbstractButton* button(const char* name) const
    {
        // The cast gives null when the widget is not a QAbstractButton, which the click test
        // asserts before using it.
        return qobject_cast<QAbstractButton*>(m_bar.findProperty(name)->getWidget());
    }

    TabToolBarWidget m_bar{nullptr};
    Recorder m_recorder;
};

TEST_F(TabToolBarWidgetTest, ClicksKeepExactlyOnePageHighlighted)
{
    EXPECT_EQ(highlighted(), (std::vector<bool>{true, false, false}));
    struct Case
    {
        const char* clicked;
        std::vector<bool> expected;
    };
    // The rows run in order on one bar, so each starts from the state the previous one left. The
    // menu row expects the speaker page only because the row before it selected that page;
    // reordering changes the expected values.
    const Case cases[] = {{"buttonBomTab", {false, false, true}},
                          {"buttonSpeakerTab", {false, true, false}},
                          {"buttonSpeakerTab", {false, true, false}}, // clicking the highlighted one again
                          {"buttonMainMenu", {false, true, false}},   // the menu is no page
                          {"buttonVenueTab", {true, false, false}}};
    for (const Case& c : cases) {
        // Without this, events from earlier rows would fail the name check below.
        m_recorder.events.clear();
        QAbstractButton* b = button(c.clicked);
        ASSERT_NE(b, nullptr) << c.clicked;
        b->click();
        EXPECT_EQ(highlighted(), c.expected) << c.clicked;
        // A tab button reports its click twice; every report is the click itself.
        ASSERT_FALSE(m_recorder.events.empty()) << c.clicked;
        // Checking every event also rules out a report for the page that loses its highlight:
        // clicking buttonSpeakerTab after buttonBomTab must not produce an event named
        // buttonBomTab.
        for (const auto& event : m_recorder.events)
            EXPECT_EQ(event, std::make_pair(BoundPropertyEvent::ValueChanged, QString(c.clicked)));
    }
}

TEST_F(TabToolBarWidgetTest, UpdatesSelectAndFocusEventsAreDropped)
{
    m_bar.updateBoundPropertyValue("buttonBomTab", true);
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, true}));
    // Setting the highlighted page to false selects no other page in its place, so exactly one
    // highlight is kept for clicks but not for updates from code.
    m_bar.updateBoundPropertyValue("buttonSpeakerTab", false);
    EXPECT_EQ(highlighted(), (std::vector<bool>{false, false, false}));

    for (auto event : {BoundPropertyEvent::FocusGained, BoundPropertyEvent::FocusLost, BoundPropertyEvent::Action})
        m_bar.onBoundPropertyChanged(event, "buttonVenueTab", QVariant());
    // Nothing was cleared since the start of the test, so this also shows that the two updates
    // above stayed silent.
    EXPECT_TRUE(m_recorder.events.empty());
}

TEST_F(TabToolBarWidgetTest, BarFollowsTheTheme)
{
    m_bar.onAppThemeChanged(UiTypes::Night);
    // QString::contains is case-sensitive by default, so the sheet must spell its hex colours in
    // the same letter case.
    EXPECT_TRUE(m_bar.getWidget()->styleSheet().contains("#000000"));
    m_bar.onAppThemeChanged(UiTypes::Day);
    EXPECT_TRUE(m_bar.getWidget()->styleSheet().contains("#FFFFFF"));
}

} // namespace
