// The tab toolbars: names and placed buttons per tab and location, the link-zoom rule,
// the toolbar-position rule with its one owner of each edit shortcut, and the tab helpers.
#include "support/LogCapture.h"

#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/TabUtil.h"
#include "src/views/Tabs/ToolBarControl.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace orvale;

namespace {

// One report as the listener got it. Name and value are stored as copies because the call passes
// them by reference and the checks run after it has returned.
struct Event
{
    BoundPropertyEvent event;
    QString name;
    QVariant value;
};

// Collects reports in arrival order. Tab registers one Recorder with its three toolbars, so their
// reports end up in one list that does not say which toolbar sent them.
class Recorder : public IBindablePropertyEventListener
{
public:
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override
    {
        events.push_back({event, name, value});
    }
    // Counts by name whatever the event kind, so a focus report under the same name would count as
    // well as a value change.
    int count(const QString& name) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.name == name ? 1 : 0;
        return n;
    }
    std::vector<Event> events;
};

// Gives null for a name the toolbar does not bind, which lets a test check the binding itself.
// Callers that use the result directly need a bound name.
QWidget* Editor(const ToolBarControl& bar, const char* name)
{
    BindableProperty* property = bar.findProperty(QString::fromLatin1(name));
    return property ? property->getWidget() : nullptr;
}

// The bound names whose editors the toolbar's layout holds, with their columns.
std::map<QString, int> Placed(const ToolBarControl& bar)
{
    std::map<QString, int> placed;
    auto* grid = qobject_cast<QGridLayout*>(bar.getWidget()->layout());
    // A toolbar whose layout is not a grid skips the loop and yields an empty map, so the
    // comparison fails with a readable difference instead of a crash.
    for (int i = 0; grid && i < grid->count(); ++i)
    {
        QWidget* widget = grid->itemAt(i)->widget();
        // Spacers and nested layouts have no widget, and labels are not editors, so neither
        // belongs in the map.
        if (widget == nullptr || qobject_cast<QLabel*>(widget))
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // Keyed by object name, which must therefore equal the bound name. The row is dropped: in
        // the right toolbar Undo and Redo show up as columns 0 and 1, while Add and Delete both
        // give 0.
        placed[widget->objectName()] = column;
    }
    return placed;
}

QKeySequence Shortcut(const ToolBarControl& bar, const char* name)
{
    auto* button = qobject_cast<QAbstractButton*>(Editor(bar, name));
    // The fallback text names no key but is not the empty sequence either. A missing button thus
    // fails both the comparison with a standard key and the isEmpty check, rather than passing as
    // a button without a shortcut.
    return button ? button->shortcut() : QKeySequence(QStringLiteral("invalid"));
}

// The three toolbars of one tab in a shown window, as a tab page holds them.
struct Tab
{
    explicit Tab(TabUtil::TabId id)
        : plan(id, ToolBarControl::PlanView), side(id, ToolBarControl::SideView), right(id, ToolBarControl::Right)
    {
        auto* layout = new QHBoxLayout(&window);
        for (ToolBarControl* bar : {&plan, &side, &right})
        {
            // Adding to the layout makes the toolbar widget a child of the window, so one show()
            // covers the three toolbars and a key sent to the window can reach a shortcut in any
            // of them.
            layout->addWidget(bar->getWidget());
            bar->setPropertyEventListener(&recorder);
        }
    }
    void setPosition(UiTypes::ToolbarPosition position)
    {
        for (ToolBarControl* bar : {&plan, &side, &right})
            bar->onToolbarPositionChanged(position);
    }
    void setLinked(bool linked)
    {
        // Takes the route of a model update, not of a user click, which is why the linking test
        // expects no report from it.
        for (ToolBarControl* bar : {&plan, &side, &right})
            TabUtil::handleUpdateBoundPropertyValue(bar, QStringLiteral("Toolbar_LinkViews"), linked);
    }

    // Declared before the toolbars so that it is destroyed after them: members go in reverse
    // order, and the window is the parent of the toolbars' widgets.
    QWidget window;
    ToolBarControl plan;
    ToolBarControl side;
    ToolBarControl right;
    Recorder recorder;
};

} // namespace

TEST(ToolBarControlTest, NamesAndPlacedEditorsPerTabAndLocation)
{
    using Columns = std::map<QString, int>;
    struct Case
    {
        TabUtil::TabId tab;
        ToolBarControl::Location location;
        const char* objectName;
        Columns placed;
    };
    // Expected columns by bound name. The throw-line button of the speaker tab sits at column 9
    // and pushes what follows three columns along: the plan slider goes from 8 to 11, the link
    // button from 10 to 13, zoom-to-fit from 12 to 15.
    const Case cases[] = {
        {TabUtil::VenueTab, ToolBarControl::PlanView, "VenuePlanViewToolBar",
         Columns{{"Toolbar_AddEntity", 1}, {"Toolbar_Undo", 3}, {"Toolbar_Redo", 4}, {"Toolbar_DeleteEntity", 6},
                 {"Toolbar_SliderPlan", 8}, {"Toolbar_LinkViews", 10}, {"Toolbar_ZoomToFit", 12}}},
        {TabUtil::SpeakerTab, ToolBarControl::PlanView, "SpeakerPlanViewToolBar",
         Columns{{"Toolbar_AddEntity", 1}, {"Toolbar_Undo", 3}, {"Toolbar_Redo", 4}, {"Toolbar_DeleteEntity", 6},
                 {"Toolbar_ThrowLines", 9}, {"Toolbar_SliderPlan", 11}, {"Toolbar_LinkViews", 13},
                 {"Toolbar_ZoomToFit", 15}}},
        {TabUtil::SpeakerTab, ToolBarControl::SideView, "SpeakerSideViewToolBar",
         Columns{{"Toolbar_SliderSide", 1}, {"Toolbar_LinkViews", 3}}},
        {TabUtil::VenueTab, ToolBarControl::Right, "VenueRightToolBar",
         Columns{{"Toolbar_AddEntity", 0}, {"Toolbar_Undo", 0}, {"Toolbar_Redo", 1}, {"Toolbar_DeleteEntity", 0}}},
    };
    const char* const all[] = {"Toolbar_AddEntity",  "Toolbar_Undo",       "Toolbar_Redo",
                               "Toolbar_DeleteEntity", "Toolbar_ThrowLines", "Toolbar_SliderPlan",
                               "Toolbar_SliderSide", "Toolbar_LinkViews",  "Toolbar_ZoomToFit"};
    for (const Case& c : cases)
    {
        ToolBarControl bar(c.tab, c.location);
        EXPECT_EQ(bar.getWidget()->objectName(), c.objectName);
        EXPECT_EQ(Placed(bar), c.placed) << c.objectName;
        for (const char* name : all) // every location binds all nine
            EXPECT_NE(Editor(bar, name), nullptr) << c.objectName << " " << name;
        EXPECT_EQ(bar.findProperty("Toolbar_DuplicateEntity"), nullptr);
        // The value starts as true even in toolbars that bind the throw-line button without
        // placing it, such as both venue cases.
        EXPECT_EQ(bar.findProperty("Toolbar_ThrowLines")->boundValue(), QVariant(true));
    }

    const ToolBarControl venue(TabUtil::VenueTab, ToolBarControl::PlanView);
    const ToolBarControl speaker(TabUtil::SpeakerTab, ToolBarControl::PlanView);
    // The same bound name gets its tool tip from the tab: a surface in the venue tab, a
    // loudspeaker in the speaker tab.
    EXPECT_EQ(Editor(venue, "Toolbar_DeleteEntity")->toolTip(), "Delete selected surface");
    EXPECT_EQ(Editor(speaker, "Toolbar_DeleteEntity")->toolTip(), "Delete selected loudpeaker");
    EXPECT_EQ(Editor(speaker, "Toolbar_AddEntity")->toolTip(), "Add a new loudspeaker");
}

TEST(ToolBarControlTest, LinkingHidesTheSideZoomAndSetsTheToolTips)
{
    Tab tab(TabUtil::SpeakerTab);
    // isVisible() is true only when the ancestors are shown too, so without this the visibility
    // checks below would fail for every editor.
    tab.window.show();
    // Goes through both directions and returns to linked, so a state left over from the first pass
    // would show. The click after the loop relies on ending linked.
    for (bool linked : {true, false, true})
    {
        tab.setLinked(linked);
        const char* tip = linked ? "Unlink zoom" : "Link zoom";
        EXPECT_EQ(Editor(tab.plan, "Toolbar_LinkViews")->toolTip(), tip);
        EXPECT_EQ(Editor(tab.side, "Toolbar_LinkViews")->toolTip(), tip);
        EXPECT_EQ(Editor(tab.side, "Toolbar_SliderSide")->isVisible(), !linked);
        EXPECT_EQ(Editor(tab.side, "Toolbar_LinkViews")->isVisible(), !linked);
        EXPECT_TRUE(Editor(tab.plan, "Toolbar_SliderPlan")->isVisible());
        EXPECT_TRUE(tab.recorder.events.empty()); // model updates are not reported
    }

    // A click on the linked plan button reports false; only that toolbar changes.
    QTest::mouseClick(Editor(tab.plan, "Toolbar_LinkViews"), Qt::LeftButton);
    // Stops the test here if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(tab.recorder.events.size(), 1u);
    EXPECT_EQ(tab.recorder.events[0].event, BoundPropertyEvent::ValueChanged);
    EXPECT_EQ(tab.recorder.events[0].name, "Toolbar_LinkViews");
    EXPECT_EQ(tab.recorder.events[0].value, QVariant(false));
    EXPECT_EQ(Editor(tab.plan, "Toolbar_LinkViews")->toolTip(), "Link zoom");
    // The side toolbar still counts as linked: a click changes its own toolbar and is reported,
    // and the others follow only when the new value is sent to them, as setLinked does.
    EXPECT_EQ(Editor(tab.side, "Toolbar_LinkViews")->toolTip(), "Unlink zoom");
    EXPECT_FALSE(Editor(tab.side, "Toolbar_SliderSide")->isVisible());
}

TEST(ToolBarControlTest, PositionShowsOneSetOfEditButtonsWhichAloneCarriesTheShortcuts)
{
    Tab tab(TabUtil::VenueTab);
    tab.window.show();
    tab.window.activateWindow();
    // Shortcuts fire only in the active window. Without activation each key press would give a
    // count of 0 for a reason unrelated to the toolbars.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab.window, 2000));

    // Before any position is applied both sets are shown: the top set alone has the keys.
    auto undoClicks = [&tab] {
        // Drops earlier reports so that the count covers this key press alone.
        tab.recorder.events.clear();
        QTest::keySequence(&tab.window, QKeySequence(QKeySequence::Undo));
        // A shortcut clicks after a short delay.
        (void)QTest::qWaitFor([&tab] { return tab.recorder.count("Toolbar_Undo") > 0; }, 1000);
        // The wait above ends at the first click; this pause gives a second one time to arrive.
        // Two enabled buttons with the same key would make the shortcut ambiguous, and Qt then
        // clicks neither, so a count of 1 means a single owner.
        QTest::qWait(50);
        return tab.recorder.count("Toolbar_Undo");
    };
    EXPECT_EQ(undoClicks(), 1);

    const char* const edits[] = {"Toolbar_AddEntity", "Toolbar_Undo", "Toolbar_Redo", "Toolbar_DeleteEntity"};
    // Starts from the state where both sets are shown, then switches each way once, so the keys
    // must be taken from the old owner as well as given to the new one.
    for (UiTypes::ToolbarPosition position : {UiTypes::Right, UiTypes::Top, UiTypes::Right})
    {
        tab.setPosition(position);
        const bool top = position == UiTypes::Top;
        for (const char* name : edits)
        {
            EXPECT_EQ(Editor(tab.plan, name)->isVisible(), top) << name;
            EXPECT_EQ(Editor(tab.right, name)->isVisible(), !top) << name;
        }
        // With the buttons at the top the whole right toolbar is hidden, not just its buttons. The
        // plan toolbar stays, since it also holds the zoom editors.
        EXPECT_EQ(tab.right.getWidget()->isVisible(), !top);
        EXPECT_TRUE(Editor(tab.plan, "Toolbar_ZoomToFit")->isVisible());

        const ToolBarControl& owner = top ? tab.plan : tab.right;
        const ToolBarControl& other = top ? tab.right : tab.plan;
        EXPECT_EQ(Shortcut(owner, "Toolbar_Undo"), QKeySequence(QKeySequence::Undo));
        EXPECT_EQ(Shortcut(owner, "Toolbar_Redo"), QKeySequence(QKeySequence::Redo));
        EXPECT_EQ(Shortcut(owner, "Toolbar_DeleteEntity"), QKeySequence(QKeySequence::Delete));
        // The cast gives both list elements the same pointer type, which the braced list needs.
        // The side toolbar binds the edit buttons too but must not carry their keys in either
        // position.
        for (const ToolBarControl* bar : {&other, static_cast<const ToolBarControl*>(&tab.side)})
            for (const char* name : {"Toolbar_Undo", "Toolbar_Redo", "Toolbar_DeleteEntity"})
                EXPECT_TRUE(Shortcut(*bar, name).isEmpty()) << name;

        EXPECT_EQ(undoClicks(), 1) << (top ? "top" : "right");
    }
}

TEST(TabUtilTest, SplitterSizesBordersAndGuardedUpdates)
{
    struct Case
    {
        int type;
        QList<int> sizes;
    };
    // Shares of 800 pixels: type 0 splits 1 to 4 (160 and 640), type 1 splits 2 to 1 (533.3 and
    // 266.7, rounded). Types 2 and -1 end at the even split set beforehand, and -1 must not throw.
    const Case cases[] = {{0, {160, 640}}, {1, {533, 267}}, {2, {400, 400}}, {-1, {400, 400}}};
    for (const Case& c : cases)
    {
        QSplitter splitter;
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        // The handle takes its width out of the splitter, so adding it here leaves exactly 800
        // pixels for the two panes whatever the style's handle width is.
        splitter.resize(800 + splitter.handleWidth(), 100);
        splitter.setSizes({400, 400});
        TabUtil::setSplitterSizes(static_cast<TabUtil::SplitterType>(c.type), &splitter);
        EXPECT_EQ(splitter.sizes(), c.sizes) << c.type;
    }
    // A null splitter or frame is an error of the caller and throws, unlike the null toolbar
    // further down, which is ignored.
    EXPECT_THROW(TabUtil::setSplitterSizes(TabUtil::PlanSideSplitter, nullptr), std::logic_error);
    EXPECT_THROW(TabUtil::flattenBorder(nullptr), std::logic_error);

    QFrame frame;
    // A new QFrame is already NoFrame and Plain, so it is given other values first; otherwise the
    // check would pass even if nothing were changed.
    frame.setFrameShape(QFrame::Box);
    frame.setFrameShadow(QFrame::Raised);
    TabUtil::flattenBorder(&frame);
    EXPECT_EQ(frame.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(frame.frameShadow(), QFrame::Plain);

    // Only a grid that binds the name receives the value; nothing throws for the others.
    ToolBarControl bar(TabUtil::VenueTab, ToolBarControl::PlanView);
    TabUtil::handleUpdateBoundPropertyValue(&bar, QStringLiteral("Toolbar_SliderPlan"), 42);
    EXPECT_EQ(bar.findProperty("Toolbar_SliderPlan")->boundValue(), QVariant(42));
    // Starts after the accepted update, so the empty log speaks for the two ignored calls: an
    // unknown name and a null toolbar.
    test::LogCapture log;
    TabUtil::handleUpdateBoundPropertyValue(&bar, QStringLiteral("Quad_P0X"), 1.0);
    TabUtil::handleUpdateBoundPropertyValue(nullptr, QStringLiteral("Toolbar_SliderPlan"), 7);
    EXPECT_EQ(bar.findProperty("Toolbar_SliderPlan")->boundValue(), QVariant(42));
    EXPECT_TRUE(log.lines().empty());
}
