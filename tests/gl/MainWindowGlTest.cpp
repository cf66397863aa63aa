// The whole main window shown with a project of a floor and a three-module, dual-beam
// array. With one item selected on the venue or the speakers tab, every setting the
// settings dialog changes (colour theme both ways, measurement and temperature units,
// toolbar position, air absorption, temperature and humidity) leaves the project as it
// was: no undo step, every value of every item as before, and the item, selected again,
// shows the same values; a change of look or units does not mark the project modified
// either. The SPL panel's frequency box shows the frequency the project holds after a
// bandwidth picked from its list, an undo, a redo and a load. Screenshots are kept
// (HALVARD_SCREENSHOT_DIR).
#include "MainWindowFixture.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ListPick.h"
#include "support/ProjectFixture.h"
#include "support/UiTestFixture.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Spl/SplTypes.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ModelAdapter.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/MainWindow.h"
#include "src/views/TabToolBarWidget.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace orvale {
namespace {

using math::Vec3;
using PropertyMaps = std::map<unsigned long long, Node::PropertyMap>;

// Every node of the venue by id, with all its properties.
void CollectProperties(const std::shared_ptr<Node>& node, PropertyMaps& maps)
{
    node->ToPropertyMap(maps[node->id()]);
    for (const auto& child : node->children())
        CollectProperties(child, maps);
}

// What a panel shows, field by field, in stored units.
std::map<std::string, std::string> PanelValues(BoundPropertiesGrid* panel)
{
    std::map<std::string, std::string> values;
    for (int id = PropertyFieldId::Entity_Name; id <= PropertyFieldId::Beam_Smoothing2; ++id) {
        const QString name = PropertyFieldId::ItemString(static_cast<PropertyFieldId::FieldId>(id));
        if (BindableProperty* property = panel->findProperty(name))
            values[name.toStdString()] = property->boundValue().toString().toStdString();
    }
    return values;
}

// The fields whose values differ. Numbers are compared to the last bit: a unit switch
// changes only what a field shows (a number's text is its shortest exact form).
::testing::AssertionResult SameValues(const std::map<std::string, std::string>& after,
                                      const std::map<std::string, std::string>& before)
{
    std::string differing;
    for (const auto& [name, value] : before) {
        const auto found = after.find(name);
        const std::string now = found != after.end() ? found->second : std::string("(none)");
        if (value != now)
            differing += " " + name + " " + value + " -> " + now;
    }
    if (after.size() != before.size())
        differing += " (another set of fields)";
    if (differing.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "changed:" << differing;
}

using gl_test::Settle;
using gl_test::WindowPicture;

class MainWindowGlTest : public gl_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MainWindow::choosers().warning = [this](const QString& text, const QString&) { warnings << text; };
        MainWindow::choosers().saveQuestion = [] { return QMessageBox::Discard; };

        // The project as a file, opened the way start-up opens one.
        AddFloor();
        AddArray(3, Vec3(-2, 1.234, 4))->setNumBeams(2);
        file = path("look.at");
        ASSERT_NO_FATAL_FAILURE(OpenInMainWindow(file));
    }

    // Selects the node on its tab as a click on its list row does.
    static void Select(ModelAdapter* adapter, const std::shared_ptr<Node>& node)
    {
        adapter->ChangeEntitySelection(true, {adapter->FirstEntity(node->id())}, true, false);
        Settle();
    }

    // A switch of either settings panel clicked as the user clicks it.
    void ClickSwitch(BoundPropertiesGrid* panel, const char* name) const
    {
        BindableProperty* property = panel->findProperty(QString::fromLatin1(name));
        ASSERT_NE(property, nullptr) << name;
        auto* button = qobject_cast<QAbstractButton*>(property->getWidget());
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // A number typed into a field of the project panel and committed.
    void Type(const char* name, double value) const
    {
        BindableProperty* property = window->settingsPage()->getProjectControl()->findProperty(name);
        ASSERT_NE(property, nullptr) << name;
        property->setBoundValue(value, true);
    }

    // On the tab, with the node selected: each setting changed in the settings dialog,
    // the dialog closed and the node selected again leaves the project and the panel as
    // they were.
    void CheckEverySettingLeavesTheItemAlone(const char* tabButton, ModelAdapter* adapter,
                                             BoundPropertiesGrid* panel, const std::shared_ptr<Node>& node,
                                             const QString& shot)
    {
        ChooseTab(tabButton);
        Select(adapter, node);
        ASSERT_TRUE(panel->getWidget()->isVisible());
        PropertyMaps before;
        CollectProperties(root(), before);
        const std::map<std::string, std::string> shown = PanelValues(panel);
        gl_test::SaveScreenshot(WindowPicture(*window), shot + "_before");

        BoundPropertiesGrid* app = window->settingsPage()->getAppControl();
        struct Setting
        {
            const char* what;
            std::function<void()> change;
            // Air settings belong to the project, so changing them marks it modified.
            bool projectSetting;
        };
        const Setting settings[] = {
            {"colour theme to dark", [&] { ClickSwitch(app, "ColorTheme"); }, false},
            {"colour theme to light", [&] { ClickSwitch(app, "ColorTheme"); }, false},
            {"imperial units", [&] { ClickSwitch(app, "MeasurementUnits"); }, false},
            {"metric units", [&] { ClickSwitch(app, "MeasurementUnits"); }, false},
            {"Fahrenheit", [&] { ClickSwitch(app, "TemperatureUnits"); }, false},
            {"Celsius", [&] { ClickSwitch(app, "TemperatureUnits"); }, false},
            {"toolbars docked right", [&] { ClickSwitch(app, "ToolbarLocation"); }, false},
            {"toolbars docked at the top", [&] { ClickSwitch(app, "ToolbarLocation"); }, false},
            {"air absorption on",
             [&] { ClickSwitch(window->settingsPage()->getProjectControl(), "AirAbsorb"); }, true},
            {"air absorption off",
             [&] { ClickSwitch(window->settingsPage()->getProjectControl(), "AirAbsorb"); }, true},
            {"temperature 30 degrees", [&] { Type("Temperature", 30.0); }, true},
            {"humidity 20 percent", [&] { Type("Humidity", 20.0); }, true},
        };
        for (const Setting& setting : settings) {
            SCOPED_TRACE(setting.what);
            window->openSettingsDialog();
            Settle();
            setting.change();
            Settle();
            window->settingsPage()->hide();
            QApplication::setActiveWindow(window.get());
            Settle();
            EXPECT_EQ(stack()->count(), 0);
            if (!setting.projectSetting) {
                EXPECT_FALSE(document()->fileModified());
            }
            PropertyMaps after;
            CollectProperties(root(), after);
            EXPECT_EQ(after, before);
            Select(adapter, node);
            EXPECT_TRUE(SameValues(PanelValues(panel), shown));
            if (setting.what == std::string("colour theme to dark"))
                gl_test::SaveScreenshot(WindowPicture(*window), shot + "_after_dark_theme");
            document()->setFileModified(false);
        }
        gl_test::SaveScreenshot(WindowPicture(*window), shot + "_after");
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
    }

    QString file;
    QStringList warnings;
};

TEST_F(MainWindowGlTest, SettingsLeaveTheSelectedArrayAsItWas)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(Loaded("Array"));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->children().size(), 3u);
    ASSERT_EQ(array->numBeams(), 2u);
    CheckEverySettingLeavesTheItemAlone("buttonSpeakerTab", window->speakerTab()->adapter(),
                                        window->speakerTab()->arrayPanel(), array, "settings_change_speakers_tab");
    EXPECT_EQ(array->children().size(), 3u);
    EXPECT_EQ(array->numBeams(), 2u);

    // In feet, after the switch, an edit of X takes Y and the height back from the panel:
    // they stay where they were, to the last bit (1.234 m was not turned into the 1.23 m
    // shown).
    AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(UnitSettings::Imperial);
    Settle();
    const Vec3 before = array->transform().TransformPoint(Vec3());
    window->speakerTab()->arrayPanel()->findProperty("Beam_PosX")->setBoundValue(-10.0, true);
    Settle();
    ASSERT_EQ(stack()->count(), 1);
    const Vec3 after = array->transform().TransformPoint(Vec3());
    EXPECT_GT(std::abs(after.x - before.x), 1.0);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
}

TEST_F(MainWindowGlTest, SettingsLeaveTheSelectedSurfaceAsItWas)
{
    const auto floor = Loaded("Floor");
    ASSERT_TRUE(floor);
    CheckEverySettingLeavesTheItemAlone("buttonVenueTab", window->venueTab()->adapter(),
                                        window->venueTab()->surfacePanel(), floor, "settings_change_venue_tab");
}

// Octave at 1 kHz, then 1/3 Octave picked from the Bandwidth list: the box showed
// "31.5 Hz" while the map and the file kept 1000 Hz.
TEST_F(MainWindowGlTest, TheFrequencyBoxShowsTheFrequencyTheProjectHolds)
{
    ChooseTab("buttonSpeakerTab");
    SplPropertiesControl* panel = window->speakerTab()->splPanel();
    const auto box = [panel](const char* name) {
        return qobject_cast<QComboBox*>(panel->findProperty(QString::fromLatin1(name))->getWidget());
    };
    ProjectSettings* settings = document()->projectSettings();
    const auto shows = [&](const char* mode, const char* frequency, double hz) {
        EXPECT_EQ(box("Spl_Mode")->currentText().toStdString(), mode);
        EXPECT_EQ(box("Spl_Freq")->currentText().toStdString(), frequency);
        EXPECT_EQ(SplTypes::modeToString(settings->splOctaveMode()).toStdString(), mode);
        EXPECT_DOUBLE_EQ(settings->splFrequencyCenter(), hz);
    };
    ASSERT_TRUE(test::PickFromList(box("Spl_Mode"), "Octave"));
    ASSERT_TRUE(test::PickFromList(box("Spl_Freq"), "1 kHz"));
    gl_test::SaveScreenshot(WindowPicture(*window), "spl_frequency_octave");
    ASSERT_TRUE(test::PickFromList(box("Spl_Mode"), "1/3 Octave"));
    Settle();
    gl_test::SaveScreenshot(WindowPicture(*window), "spl_frequency_third_octave");
    shows("1/3 Octave", "1 kHz", 1000.0);

    // An array edit undone and redone leaves the bandwidth and the frequency alone.
    const auto array = Loaded("Array");
    ASSERT_TRUE(array);
    Select(window->speakerTab()->adapter(), array);
    window->speakerTab()->arrayPanel()->findProperty("Cluster_Gain")->setBoundValue(-3.0, true);
    ASSERT_EQ(stack()->count(), 1);
    stack()->undo();
    Settle();
    shows("1/3 Octave", "1 kHz", 1000.0);
    stack()->redo();
    Settle();
    shows("1/3 Octave", "1 kHz", 1000.0);

    // Saved, then another bandwidth and frequency picked: opening the file shows its own.
    const QString saved = path("third_octave.at");
    ASSERT_TRUE(document()->Save(saved));
    ASSERT_TRUE(test::PickFromList(box("Spl_Mode"), "Octave"));
    ASSERT_TRUE(test::PickFromList(box("Spl_Freq"), "250 Hz"));
    shows("Octave", "250 Hz", 250.0);
    ASSERT_TRUE(window->loadFile(saved));
    Settle();
    shows("1/3 Octave", "1 kHz", 1000.0);
    EXPECT_FALSE(document()->fileModified());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

} // namespace
} // namespace orvale
