/*
 * Exercises a properties grid through AllEditorsPanel, whose editors are looked up by name. Values
 * go in by name through updateBoundPropertyValue or straight on a BindableProperty, and events
 * from the editors come back through the one listener set on the panel. The remaining tests cover
 * the layout helpers, disabling with clearing, what the static factories and setters refuse, and
 * what is left of the panel when a foreign parent deletes its frame.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/ColorPickerPropertyImpl.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "src/views/GridControl/TabPropertyImpl.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"
#include "support/AllEditorsPanel.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QGridLayout>
#include <QLabel>

#include <memory>

using namespace orvale;
using orvale::test::AllEditorsPanel;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class BoundPropertiesGridTest : public test::UiTestFixture
{
};

// True if the property exists and its widget is a T or derives from it. A null property gives
// false, so a name that is not found fails the check instead of crashing it.
template <typename T>
bool is(BindableProperty* p)
{
    return p != nullptr && qobject_cast<T*>(p->getWidget()) != nullptr;
}

} // namespace

// Every editor kind, created by its factory and found by name in the panel: the
// editor class, a model value set by name and read back, and nothing reported.
TEST_F(BoundPropertiesGridTest, EveryEditorKindIsFoundAndUpdatedByName)
{
    AllEditorsPanel panel;
    EventRecorder recorder;
    panel.setPropertyEventListener(&recorder);
    struct Case
    {
        const char* name;
        std::function<bool(BindableProperty*)> kind;
        BindablePropertyType type;
        QVariant value;
        QVariant readBack;
    };
    const std::vector<Case> cases = {
        {"Quad_Color", is<ColorPickerPropertyImpl>, BindablePropertyType::ColorPicker, QColor(Qt::blue), QColor(Qt::blue)},
        {"Entity_Lock", is<IconPropertyImpl>, BindablePropertyType::Icon, true, true},
        {"Quad_P0X", is<LineEditPropertyImpl>, BindablePropertyType::LineEdit, 2.5, 2.5},
        {"Quad_Notes", is<MultiLineEditPropertyImpl>, BindablePropertyType::MultiLineEdit, QString("n"), QString("n")},
        {"Quad_Kind", is<ComboBoxPropertyImpl>, BindablePropertyType::ComboBox, QString("Wall"), QString("Wall")},
        {"Spl_Bandwidth", is<SliderPropertyImpl>, BindablePropertyType::Slider, 4, 4},
        {"Spl_ShowSplMap", is<ToggleSwitchPropertyImpl>, BindablePropertyType::ToggleSwitch, true, true},
        {"Tab_Venue", is<TabPropertyImpl>, BindablePropertyType::Tab, true, true},
    };
    for (const Case& c : cases) {
        BindableProperty* p = panel.findProperty(c.name);
        // Has to be an assertion that stops the test, since the lines after it dereference the
        // property.
        ASSERT_TRUE(c.kind(p)) << c.name;
        EXPECT_EQ(p->boundType(), c.type) << c.name;
        EXPECT_EQ(p->getWidget()->objectName(), c.name);
        EXPECT_EQ(p->getWidget()->parentWidget(), panel.getWidget()) << c.name;
        // Updating by name is the model's way in, so none of these calls may notify; the recorder
        // is checked for that after the loop.
        panel.updateBoundPropertyValue(c.name, c.value);
        EXPECT_EQ(p->boundValue(), c.readBack) << c.name;
    }
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(panel.findProperty("Quad_Missing"), nullptr);

    LogCapture log;
    // An unknown name is only logged. The caller gets no exception and no return value to test.
    panel.updateBoundPropertyValue("Quad_Missing", 1);
    EXPECT_TRUE(log.contains("Quad_Missing not bound for property update"));
}

TEST_F(BoundPropertiesGridTest, EventsReachTheListenerByNameAndDuplicatesAreRefused)
{
    AllEditorsPanel panel;
    EventRecorder recorder;
    BindableProperty* toggle = panel.findProperty("Spl_ShowSplMap");
    toggle->setBoundValue(true, true); // no listener yet: dropped
    panel.setPropertyEventListener(&recorder);
    toggle->setBoundValue(false, true);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].name, "Spl_ShowSplMap");
    EXPECT_EQ(recorder.reports[0].value, QVariant(false));

    LogCapture log;
    // Uses a name the panel already holds. The grid refuses it and keeps its first editor, so the
    // duplicate stays owned by this unique_ptr.
    std::unique_ptr<BindableProperty> duplicate(BindableProperty::createSlider("Spl_Bandwidth", 0, 5));
    panel.bindProperty(duplicate.get());
    EXPECT_TRUE(log.contains("BindableProperty already exists with this control"));
    EXPECT_NE(panel.findProperty("Spl_Bandwidth"), duplicate.get());
    duplicate->setBoundValue(3, true); // still reports, through the grid
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].name, "Spl_Bandwidth");
    EXPECT_EQ(recorder.reports[1].value, QVariant(3));
}

TEST_F(BoundPropertiesGridTest, LabelsBreaksThemeAndDisabling)
{
    AllEditorsPanel panel;
    EXPECT_EQ(panel.currentTheme(), UiTypes::Day);
    panel.onAppThemeChanged(UiTypes::Night);
    EXPECT_EQ(panel.currentTheme(), UiTypes::Night);

    // A width of -1 leaves the label without a limit, while 120 fixes both its minimum and its
    // maximum.
    QLabel* free = panel.createLabel("free", -1);
    QLabel* fixed = panel.createLabel("fixed", 120);
    EXPECT_EQ(free->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(fixed->minimumWidth(), 120);
    EXPECT_EQ(fixed->maximumWidth(), 120);
    QFrame* line = panel.createLine(QFrame::HLine);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);

    // The row is passed by pointer and moved on: from 10 it becomes 11, and the empty label sits
    // in row 11, not in row 10.
    int row = 10;
    panel.addBreak(panel.getWidget(), &row, 0);
    EXPECT_EQ(row, 11);
    auto* grid = qobject_cast<QGridLayout*>(panel.getWidget()->layout());
    ASSERT_NE(grid->itemAtPosition(11, 0), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(11, 0)->widget())->text(), QString());
    // A break needs a grid layout to go into, so a widget without one is refused with a logic
    // error.
    QWidget noGrid;
    EXPECT_THROW(panel.addBreak(&noGrid, &row, 0), std::logic_error);

    Host host(panel.getWidget());
    BindableProperty* edit = panel.findProperty("Quad_P0X");
    edit->setBoundPropertyFocus(true);
    EXPECT_TRUE(edit->boundPropertyFocus());
    EventRecorder recorder;
    // Set after the editor took the focus, so the recorder sees only what disabling causes.
    panel.setPropertyEventListener(&recorder);
    // Disables all editors and clears their values. The editor that had the focus must lose it,
    // and a focus report is allowed here where a changed value is not.
    panel.setPropertiesEnabled(false, true);
    // Detaches the recorder before the checks and the teardown, so nothing that follows can reach
    // it.
    panel.setPropertyEventListener(nullptr);
    for (Event e : recorder.kinds())
        EXPECT_NE(e, Event::ValueChanged); // clearing (the slider to its middle) reports no value
    EXPECT_EQ(panel.findProperty("Spl_Bandwidth")->boundValue(), QVariant(5));
    for (const auto& entry : AllEditorsPanel::rows())
        EXPECT_FALSE(panel.findProperty(entry.first)->boundPropertyFocus()) << entry.first.toStdString();
    EXPECT_FALSE(host.window.focusWidget() != nullptr && panel.getWidget()->isAncestorOf(host.window.focusWidget()));
    // Qt deletes children along with their parent, and the host is destroyed before the panel.
    // Taking the frame out of the layout and clearing its parent keeps the host's window from
    // deleting it.
    host.window.layout()->removeWidget(panel.getWidget());
    panel.getWidget()->setParent(nullptr);
}

TEST_F(BoundPropertiesGridTest, FactoriesAndSettersRefuseWhatTheyCannotMake)
{
    LogCapture log;
    // All three numbers must end up as a toggle switch rather than cause a throw.
    for (int type : {7, -1, 42}) {
        BindableProperty p(static_cast<BindablePropertyType>(type), "Spl_ShowSplMap");
        EXPECT_TRUE(is<ToggleSwitchPropertyImpl>(&p)) << type;
    }
    // Wants a std::exception that is not a logic_error, which EXPECT_THROW cannot express because
    // it would accept the derived class as well. The handler for logic_error must come first, or
    // the general one would catch both.
    try {
        BindableProperty::createLineEdit("Quad_P0X", LineEditUnitType::Distance, 0, 0, 1, 2);
        FAIL() << "no throw";
    } catch (const std::logic_error&) {
        FAIL() << "a logic error escaped";
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(log.contains("Max length must be greater than 0"));
    EXPECT_TRUE(log.contains("createLineEdit"));

    // Emptied so that the next check cannot be met by a message from an earlier step.
    log.clear();
    EXPECT_THROW(BindableProperty::createButton("", "Go", false), std::exception);
    EXPECT_THROW(BindableProperty::createButton("Go", "", false), std::exception);
    EXPECT_TRUE(log.contains("Expected string variable was empty"));
    std::unique_ptr<MyPropertyButton> button(BindableProperty::createButton("Spl_Refresh", "Refresh", true));
    EXPECT_EQ(button->objectName(), "Spl_Refresh");
    EXPECT_TRUE(button->isCheckable());

    std::unique_ptr<BindableProperty> edit(
        BindableProperty::createLineEdit("Quad_P0X", LineEditUnitType::Distance, 8, 0, 1, 2));
    // Calling a setter meant for another editor kind does not throw; it leaves a line in the log.
    BindableProperty::setComboBoxOptions(edit.get(), {"a"});
    EXPECT_TRUE(log.contains("Non-combo box bindable property specified"));
    log.clear();
    BindableProperty::setSelected(edit.get(), true);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(BoundPropertiesGridTest, AFrameDeletedByItsParentIsNotDeletedAgain)
{
    auto panel = std::make_unique<AllEditorsPanel>();
    auto parent = std::make_unique<QWidget>();
    panel->getWidget()->setParent(parent.get());
    // A QPointer turns null when its object is deleted, which shows that the editor went with the
    // frame.
    QPointer<QWidget> editor = panel->findProperty("Quad_P0X")->getWidget();
    parent.reset();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(panel->getWidget(), nullptr);
    panel->updateBoundPropertyValue("Quad_P0X", 1.0); // no frame: nothing happens
    // The frame is already gone, so the panel's destructor must not delete it a second time.
    panel.reset();
}
