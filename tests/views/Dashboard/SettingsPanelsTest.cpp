// The two settings panels bound to their adapters: project preferences drive the project
// settings and the engine's air model (read back from the air model), application
// settings drive the stored units and theme, and two copies of a panel stay in step.
#include "acoustics/core/AcousticEnvironment.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/AppSettingsAdapter.h"
#include "src/views/Adapters/ProjectSettingsAdapter.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "support/ProjectFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvale;

namespace {

// Connects real panels to real settings through their adapters and checks the traffic both ways.
// An edit on a panel goes through its adapter to the project or application settings, and project
// air values go on to the shared air model. A change in the settings comes back to each panel
// bound to them, which is how two panels stay equal. Application settings and the air model are
// singletons that outlive a test, so SetUp puts the units, theme and toolbar position into a known
// state.
class SettingsPanelsTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        units()->setMeasurementUnits(UnitSettings::Metric);
        units()->setTemperatureUnits(UnitSettings::Celsius);
        ui()->setTheme(UiTypes::Day);
        ui()->setToolbarPosition(UiTypes::Top);
    }

    static UnitSettings* units() { return AppSettings::Instance()->GetUnitSettings(); }
    static UiSettings* ui() { return AppSettings::Instance()->GetUiSettings(); }
    ProjectSettings* settings() const { return document()->projectSettings(); }
    static acoustics::AcousticEnvironment& air() { return acoustics::AcousticEnvironment::instance(); }

    // The widget of a property may be the line edit itself or a container around one. The result
    // is null if there is neither, but the name must exist on the grid, as findProperty's result
    // is used unchecked.
    static QLineEdit* lineEdit(BoundPropertiesGrid& grid, const char* name)
    {
        QWidget* widget = grid.findProperty(name)->getWidget();
        auto* edit = qobject_cast<QLineEdit*>(widget);
        return edit != nullptr ? edit : widget->findChild<QLineEdit*>();
    }
};

TEST_F(SettingsPanelsTest, ProjectEditsReachSettingsAndAirModel)
{
    ProjectPreferencesControl panel;
    ProjectSettingsAdapter adapter(&panel, nullptr);
    struct Case
    {
        const char* name;
        QVariant value;
    };
    // The values use three kinds of QVariant, text, bool and double, and the numbers differ from
    // the defaults of 22, 50 and 1.0, so a lost edit cannot pass unnoticed.
    const Case cases[] = {{"ProjectVenue", "Concert Hall"}, {"ProjectDesigner", "A. Berg"}, {"ProjectVersion", "v3"},
                          {"ProjectNotes", "Two lines\nof notes"}, {"AirAbsorb", true},  {"Temperature", 30.0},
                          {"Humidity", 20.0}, {"EarHeight", 1.6}};
    for (const Case& c : cases)
        panel.findProperty(c.name)->setBoundValue(c.value, true);

    EXPECT_EQ(settings()->venue(), "Concert Hall");
    EXPECT_EQ(settings()->designer(), "A. Berg");
    EXPECT_EQ(settings()->version(), "v3");
    EXPECT_EQ(settings()->notes(), "Two lines\nof notes");
    EXPECT_TRUE(settings()->airAbsorptionEnabled());
    EXPECT_DOUBLE_EQ(settings()->temperature(), 30.0);
    EXPECT_DOUBLE_EQ(settings()->humidity(), 20.0);
    EXPECT_DOUBLE_EQ(settings()->earHeight(), 1.6);
    EXPECT_TRUE(air().isAirLossEnabled());
    EXPECT_DOUBLE_EQ(air().getTemperature(), 30.0);
    EXPECT_DOUBLE_EQ(air().getHumidity(), 20.0);
    EXPECT_TRUE(document()->fileModified());

    // A focus event carries no value and changes nothing.
    panel.onBoundPropertyChanged(BoundPropertyEvent::FocusLost, "Temperature", QVariant());
    panel.onBoundPropertyChanged(BoundPropertyEvent::FocusGained, "AirAbsorb", QVariant());
    EXPECT_DOUBLE_EQ(settings()->temperature(), 30.0);
    EXPECT_TRUE(settings()->airAbsorptionEnabled());
}

TEST_F(SettingsPanelsTest, PanelShowsProjectValuesAndFollowsChanges)
{
    // Set before the panel and adapter exist, so the checks below prove that binding loads the
    // current values, without a change signal to prompt it.
    settings()->setTemperature(12.5);
    settings()->setHumidity(80.0);
    ProjectPreferencesControl panel;
    ProjectSettingsAdapter adapter(&panel, nullptr);
    EXPECT_DOUBLE_EQ(panel.findProperty("Temperature")->boundValue().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(panel.findProperty("Humidity")->boundValue().toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(air().getHumidity(), 80.0);

    // Now the adapter is bound, and the change starts in the settings instead of the panel.
    settings()->setVenue("Arena");
    settings()->setAirAbsorptionEnabled(true);
    EXPECT_EQ(panel.findProperty("ProjectVenue")->boundValue().toString(), "Arena");
    EXPECT_TRUE(panel.findProperty("AirAbsorb")->boundValue().toBool());
    EXPECT_TRUE(air().isAirLossEnabled());
}

TEST_F(SettingsPanelsTest, RestoreDefaultsResetsOnlyTheAirModelAndEarHeight)
{
    settings()->setVenue("Arena");
    settings()->setNotes("Keep me");
    settings()->setAirAbsorptionEnabled(true);
    settings()->setTemperature(30.0);
    settings()->setHumidity(20.0);
    settings()->setEarHeight(1.7);
    // The setters above may have marked the project as modified. Clearing the mark lets the later
    // check show that the reset itself sets it.
    document()->setFileModified(false);

    ProjectPreferencesControl panel;
    ProjectSettingsAdapter adapter(&panel, nullptr);
    auto* reset = panel.getWidget()->findChild<QPushButton*>("ResetButton");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), "Restore Defaults");
    reset->click();

    // The defaults are air absorption off, 22 degrees Celsius, 50 percent humidity and an ear
    // height of 1.0. Each was moved away from its default above, so a value the reset skipped
    // would show.
    EXPECT_FALSE(settings()->airAbsorptionEnabled());
    EXPECT_DOUBLE_EQ(settings()->temperature(), 22.0);
    EXPECT_DOUBLE_EQ(settings()->humidity(), 50.0);
    EXPECT_DOUBLE_EQ(settings()->earHeight(), 1.0);
    EXPECT_EQ(settings()->venue(), "Arena");
    EXPECT_EQ(settings()->notes(), "Keep me");
    EXPECT_FALSE(air().isAirLossEnabled());
    EXPECT_DOUBLE_EQ(air().getTemperature(), 22.0);
    EXPECT_DOUBLE_EQ(air().getHumidity(), 50.0);
    EXPECT_TRUE(document()->fileModified());
    // The field's text is compared as well as the setting, so the panel must have followed the
    // reset, with two decimals.
    EXPECT_EQ(lineEdit(panel, "EarHeight")->text(), "1.00");

    // Already at the defaults: nothing changes, the project stays clean.
    document()->setFileModified(false);
    reset->click();
    EXPECT_FALSE(document()->fileModified());
}

TEST_F(SettingsPanelsTest, TypedHumidityIsLimitedAndTemperatureFollowsUnits)
{
    ProjectPreferencesControl panel;
    ProjectSettingsAdapter adapter(&panel, nullptr);
    QLineEdit* humidity = lineEdit(panel, "Humidity");
    ASSERT_NE(humidity, nullptr);
    // A line edit can take the keyboard focus only in a shown, active window, so the panel is
    // shown and activated before any typing.
    panel.getWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.getWidget(), 2000));
    panel.getWidget()->activateWindow();
    panel.findProperty("Humidity")->setBoundPropertyFocus(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return humidity->hasFocus(); }, 2000));
    // Typing then replaces the old number; without the selection the digits would be added to it.
    humidity->selectAll();
    QTest::keyClicks(humidity, "150");
    // Moving the focus to another field is what commits the typed text. The 150 is cut to the
    // upper limit of 100 before it reaches the settings and the air model.
    panel.findProperty("EarHeight")->setBoundPropertyFocus(true);
    EXPECT_DOUBLE_EQ(settings()->humidity(), 100.0);
    EXPECT_DOUBLE_EQ(air().getHumidity(), 100.0);

    // 22.0 °C = 22 * 9/5 + 32 = 71.6 °F.
    units()->setTemperatureUnits(UnitSettings::Fahrenheit);
    EXPECT_EQ(lineEdit(panel, "Temperature")->text(), "71.6");
}

TEST_F(SettingsPanelsTest, TogglingAirAbsorptionCommitsTheVenueBeingTyped)
{
    ProjectPreferencesControl panel;
    ProjectSettingsAdapter adapter(&panel, nullptr);
    std::vector<QString> order;
    QObject receiver; // ends the connection before order goes
    // Each signal adds one entry: "air" once absorption is on, otherwise the venue at that moment.
    // If the toggle were stored before the venue, the flag would already be on at both signals and
    // the list would read "air", "air".
    QObject::connect(settings(), &ProjectSettings::settingsChanged, &receiver, [&] {
        order.push_back(settings()->airAbsorptionEnabled() ? "air" : settings()->venue());
    });
    panel.getWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.getWidget(), 2000));
    panel.getWidget()->activateWindow();
    panel.findProperty("ProjectVenue")->setBoundPropertyFocus(true);
    QLineEdit* venue = lineEdit(panel, "ProjectVenue");
    ASSERT_TRUE(QTest::qWaitFor([&] { return venue->hasFocus(); }, 2000));
    // The text is typed but the field is not left, so "Hall" is still uncommitted. The exact
    // comparison below also rules out a signal for each letter, which would have added entries
    // such as "H" and "Ha".
    QTest::keyClicks(venue, "Hall");
    // Set from code while the venue still has the focus, so no focus change commits the text
    // first.
    panel.findProperty("AirAbsorb")->setBoundValue(true, true);
    EXPECT_EQ(order, (std::vector<QString>{"Hall", "air"}));
}

TEST_F(SettingsPanelsTest, TwoProjectPanelsStayInStep)
{
    ProjectPreferencesControl dialogPanel;
    ProjectPreferencesControl pagePanel;
    ProjectSettingsAdapter dialogAdapter(&dialogPanel, nullptr);
    ProjectSettingsAdapter pageAdapter(&pagePanel, nullptr);
    // The panels do not know each other: 35.0 goes from the first panel through its adapter into
    // the project settings, and the second adapter picks it up there.
    dialogPanel.findProperty("Temperature")->setBoundValue(35.0, true);
    EXPECT_DOUBLE_EQ(pagePanel.findProperty("Temperature")->boundValue().toDouble(), 35.0);
}

TEST_F(SettingsPanelsTest, NullGridIsRefused)
{
    // EXPECT_THROW also accepts types derived from std::exception, so the test does not depend on
    // the exact exception class.
    EXPECT_THROW(ProjectSettingsAdapter(nullptr, nullptr), std::exception);
    EXPECT_THROW(AppSettingsAdapter(nullptr, nullptr), std::exception);
}

TEST_F(SettingsPanelsTest, AppPanelsShowStoredSettingsAndWriteChoices)
{
    // Stored before the panels are bound, so the values they show must have been read from the
    // settings.
    units()->setMeasurementUnits(UnitSettings::Imperial);
    ui()->setToolbarPosition(UiTypes::Right);
    ApplicationSettingsControl dialogPanel;
    ApplicationSettingsControl pagePanel;
    AppSettingsAdapter dialogAdapter(&dialogPanel, nullptr);
    AppSettingsAdapter pageAdapter(&pagePanel, nullptr);

    struct Case
    {
        const char* name;
        bool shown; // at the settings above: imperial, Celsius, light, toolbar right
    };
    // Each property is a two-way switch. True stands for imperial, Fahrenheit, the Day theme and
    // the toolbar at the right; the temperature is false because SetUp chose Celsius.
    for (const Case& c : {Case{"MeasurementUnits", true}, Case{"TemperatureUnits", false}, Case{"ColorTheme", true},
                          Case{"ToolbarLocation", true}})
        EXPECT_EQ(pagePanel.findProperty(c.name)->boundValue().toBool(), c.shown) << c.name;

    // The toolbar position is bound but not part of the panel.
    EXPECT_FALSE(pagePanel.getWidget()->isAncestorOf(pagePanel.findProperty("ToolbarLocation")->getWidget()));

    // Each write turns a switch to the opposite of its stored state, so a write that got lost
    // would leave the old value: Celsius, imperial or Day.
    pagePanel.findProperty("TemperatureUnits")->setBoundValue(true, true);
    pagePanel.findProperty("MeasurementUnits")->setBoundValue(false, true);
    pagePanel.findProperty("ColorTheme")->setBoundValue(false, true);
    EXPECT_EQ(units()->getTemperatureUnits(), UnitSettings::Fahrenheit);
    EXPECT_EQ(units()->getMeasurementUnits(), UnitSettings::Metric);
    EXPECT_EQ(ui()->getTheme(), UiTypes::Night);
    // The choices were made on the page's panel, so the dialog's panel can have them only by way
    // of the shared application settings.
    EXPECT_TRUE(dialogPanel.findProperty("TemperatureUnits")->boundValue().toBool());
    EXPECT_FALSE(dialogPanel.findProperty("ColorTheme")->boundValue().toBool());

    // A focus event changes no setting.
    pagePanel.onBoundPropertyChanged(BoundPropertyEvent::FocusLost, "ColorTheme", QVariant());
    EXPECT_EQ(ui()->getTheme(), UiTypes::Night);
}

} // namespace
