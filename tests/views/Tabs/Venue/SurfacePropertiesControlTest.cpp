// The surface properties panel: its editors and where they sit, values from the model
// shown without being reported, user edits reported by field name in stored units, and
// the corner points editable only at whole multiples of 90 degrees.
#include "GridControl/EditorTestSupport.h"
#include "support/UiTestFixture.h"

#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerFoot = 0.3048;

using Event = BoundPropertyEvent;

// Each test gets a new panel and recorder. The recorder hears nothing until the test registers it,
// so tests about reports must call setPropertyEventListener first.
class SurfacePropertiesControlTest : public test::UiTestFixture
{
protected:
    BindableProperty* property(const char* name) const { return panel.findProperty(QString::fromLatin1(name)); }

    // Null either when the name is not bound or when its editor is not a line edit; callers that
    // use the result directly need the name of a line edit.
    LineEditPropertyImpl* lineEdit(const char* name) const
    {
        BindableProperty* p = property(name);
        return p ? qobject_cast<LineEditPropertyImpl*>(p->getWidget()) : nullptr;
    }

    // The editors' positions in the panel's grid, by bound name.
    std::map<QString, std::pair<int, int>> placedEditors() const
    {
        std::map<QString, std::pair<int, int>> placed;
        auto* grid = qobject_cast<QGridLayout*>(panel.getWidget()->layout());
        for (int i = 0; grid && i < grid->count(); ++i) {
            QWidget* widget = grid->itemAt(i)->widget();
            // Leaves out items without a widget, labels and unnamed widgets, so the map holds just
            // what carries a bound name.
            if (widget == nullptr || qobject_cast<QLabel*>(widget) || widget->objectName().isEmpty())
                continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            placed[widget->objectName()] = {row, column};
        }
        return placed;
    }

    // Types the text into the field of a shown panel and moves the focus away.
    void type(Host& host, const char* name, const QString& text)
    {
        LineEditPropertyImpl* field = lineEdit(name);
        // A fatal check in a helper leaves only the helper; the calling test goes on and fails at
        // its own checks.
        ASSERT_NE(field, nullptr) << name;
        field->setBoundPropertyFocus(true);
        // Lets the focus change be processed before the keys are sent. The field is not cleared
        // first, so the expected texts hold only if typing replaces the old content: after 360.00,
        // typing -45 must give -45.00.
        Host::settle();
        QTest::keyClicks(field->getLineEditRef(), text);
        // Leaving the field is what commits the edit, so the value report falls between the focus
        // reports.
        host.other->setFocus();
        Host::settle();
    }

    // The text in display units, such as degrees or feet, whereas boundValue() gives the stored
    // radians or metres.
    static QString shown(LineEditPropertyImpl* field) { return field->getLineEditRef()->text(); }

    SurfacePropertiesControl panel;
    EventRecorder recorder;
};

} // namespace

TEST_F(SurfacePropertiesControlTest, EveryFieldIsBoundAndPlacedInItsRowAndColumn)
{
    EXPECT_EQ(panel.getWidget()->objectName(), "SurfacePropertiesControl");
    using Place = std::pair<int, int>;
    // Pairs of row and column. The editors stand in the odd columns 1, 3 and 5.
    std::map<QString, Place> expected = {
        {"Quad_P0X", {2, 1}},         {"Quad_P0Y", {2, 3}},          {"Quad_P0Z", {2, 5}},
        {"Quad_FrontWidth", {8, 1}},  {"Quad_BackWidth", {9, 1}},    {"Quad_BackDepth", {9, 3}},
        {"Quad_BackHeight", {9, 5}},  {"Quad_Rotation", {13, 1}},    {"Quad_ListenerHeight", {25, 1}},
        {"Quad_ListenerHeightEnabled", {25, 3}}};
    const char* const points[] = {"P1", "P2", "P3", "P4"};
    // Adds the twelve corner fields: one row per point from 18, one column per axis. P3 with Z has
    // p = 2 and axis = 2, which gives row 20, column 5.
    for (int p = 0; p < 4; ++p)
        for (int axis = 0; axis < 3; ++axis)
            expected[QString("Quad_%1%2").arg(points[p]).arg(QChar("XYZ"[axis]))] = {18 + p, 1 + 2 * axis};
    // Comparing the whole map also catches an editor that is placed but not expected, not just one
    // that is missing or moved.
    EXPECT_EQ(placedEditors(), expected);

    // Line edits share one fixed size; the ear-height switch starts on with its tool tip.
    for (const auto& entry : expected) {
        if (entry.first == "Quad_ListenerHeightEnabled")
            continue;
        EXPECT_EQ(panel.findProperty(entry.first)->getWidget()->size(), QSize(95, 20)) << entry.first.toStdString();
    }
    EXPECT_EQ(property("Quad_ListenerHeightEnabled")->boundValue(), QVariant(true));
    EXPECT_EQ(property("Quad_ListenerHeightEnabled")->getWidget()->toolTip(), "Show/hide ear height line");
    // Name, colour and the other entity flags belong to the entity list, not here.
    EXPECT_EQ(panel.findProperty("Entity_Name"), nullptr);
    // A new panel has the corner points enabled before any rotation has arrived.
    EXPECT_TRUE(panel.areP1ThroughP4Enabled());
}

TEST_F(SurfacePropertiesControlTest, ValuesFollowTheSelectionWithoutBeingReported)
{
    panel.setPropertyEventListener(&recorder);
    // Two surfaces selected one after the other: the panel shows the last one's values.
    using Values = std::vector<std::pair<const char*, QVariant>>;
    const Values first = {{"Quad_P0X", 1.5},       {"Quad_FrontWidth", 12.0},
                                                      {"Quad_Rotation", 0.0},  {"Quad_P3Z", 2.25},
                                                      {"Quad_ListenerHeightEnabled", false}};
    // Differs from the first set in each field, so a value left over from the first surface would
    // be noticed. The rotation is in radians, hence 180.00 in the field.
    const Values second = {{"Quad_P0X", -4.0},      {"Quad_FrontWidth", 7.5},
                                                       {"Quad_Rotation", kPi},  {"Quad_P3Z", 0.0},
                                                       {"Quad_ListenerHeightEnabled", true}};
    for (const Values& values : {first, second}) {
        for (const auto& [name, value] : values)
            panel.updateBoundPropertyValue(name, value);
        // Reads back only once the whole set is in, so an update that disturbed a field set before
        // it would be caught. The switch fits the same check because a bool converts to 0 or 1.
        for (const auto& [name, value] : values)
            EXPECT_NEAR(property(name)->boundValue().toDouble(), value.toDouble(), 1e-12) << name;
    }
    EXPECT_EQ(shown(lineEdit("Quad_P0X")), "-4.00");
    EXPECT_EQ(shown(lineEdit("Quad_Rotation")), "180.00");
    EXPECT_TRUE(recorder.reports.empty());

    // The tab's clear(): disabled with the values blanked, still nothing reported.
    panel.setPropertiesEnabled(false, true);
    EXPECT_EQ(shown(lineEdit("Quad_P0X")), "");
    EXPECT_FALSE(lineEdit("Quad_FrontWidth")->isEnabled());
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(SurfacePropertiesControlTest, EditsReachTheListenerByFieldNameInStoredUnitsClampedToTheRange)
{
    struct Case
    {
        UnitSettings::MeasurementType units;
        const char* field;
        const char* typed;
        const char* shownAfter;
        double committed; // metres or radians
    };
    // The committed value comes from the text as shown, not from the exact limit: 984.25 ft is
    // 299.9994 m, not 300 m. An entry outside the range is clamped, not refused, so -150 becomes
    // -100.
    const Case cases[] = {
        {UnitSettings::Metric, "Quad_FrontWidth", "400", "300.00", 300.0},
        // 300 m = 984.2520 ft, kept as shown
        {UnitSettings::Imperial, "Quad_BackWidth", "1000", "984.25", 984.25 * kMetresPerFoot},
        {UnitSettings::Imperial, "Quad_P2Y", "10", "10.00", 10 * kMetresPerFoot},
        {UnitSettings::Metric, "Quad_BackHeight", "-150", "-100.00", -100.0},
        {UnitSettings::Metric, "Quad_ListenerHeight", "1.2", "1.20", 1.2},
        {UnitSettings::Metric, "Quad_Rotation", "400", "360.00", 2 * kPi}, // the limit 6.28319 rad as shown
        {UnitSettings::Metric, "Quad_Rotation", "-45", "-45.00", -kPi / 4},
    };
    panel.setPropertyEventListener(&recorder);
    Host host(panel.getWidget());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        units()->setMeasurementUnits(c.units);
        // Cleared after the unit switch, so the list below holds only what the typing caused.
        recorder.reports.clear();
        type(host, c.field, c.typed);
        EXPECT_EQ(shown(lineEdit(c.field)), c.shownAfter);
        // Typing several characters gives a single value report, sent when the field is left. The
        // check is fatal because the next lines read the second report.
        ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
        EXPECT_EQ(recorder.reports[1].name, c.field);
        // Tight enough to tell the shown value from the limit: 6.28319 rad and 2 pi differ by
        // about 4.7e-6, and 984.25 ft misses 300 m by 0.0006.
        EXPECT_NEAR(recorder.reports[1].value.toDouble(), c.committed, 1e-6);
    }
}

TEST_F(SurfacePropertiesControlTest, CornerPointsAreEditableOnlyAtWholeMultiplesOfNinetyDegrees)
{
    const double halfPi = kPi / 2;
    // Negative multiples and full turns count as well. The allowed deviation lies between the two
    // sizes tried: 0.5e-5 rad off a multiple is accepted, 2e-5 rad is refused, and so is 89
    // degrees.
    const std::pair<double, bool> cases[] = {
        {0.0, true},           {halfPi, true},          {kPi, true},           {-halfPi, true},
        {2 * kPi, true},       {-2 * kPi, true},        {halfPi + 0.5e-5, true}, {kPi - 0.5e-5, true},
        {halfPi + 2e-5, false}, {halfPi - 2e-5, false}, {0.5, false},          {89 * kPi / 180, false},
        {-0.3, false}};
    panel.setPropertyEventListener(&recorder);
    for (const auto& [rotation, editable] : cases) {
        SCOPED_TRACE(rotation);
        // Also set when the previous case left the points disabled, so a value from the model must
        // reach a field the user cannot edit.
        panel.updateBoundPropertyValue("Quad_P1X", 3.5);
        panel.updateBoundPropertyValue("Quad_Rotation", rotation);
        EXPECT_EQ(panel.areP1ThroughP4Enabled(), editable);
        // Walks the enumerators from the first to the last corner field, so these must stay
        // consecutive and each must name a line edit; otherwise the cast gives null.
        for (int id = PropertyFieldId::Quad_P1X; id <= PropertyFieldId::Quad_P4Z; ++id) {
            auto* field = qobject_cast<LineEditPropertyImpl*>(
                panel.findProperty(PropertyFieldId::ItemString(PropertyFieldId::FieldId(id)))->getWidget());
            EXPECT_EQ(field->isEnabled(), editable);
            EXPECT_EQ(field->getLineEditRef()->isReadOnly(), !editable);
        }
        // A disabled point keeps showing its value.
        EXPECT_EQ(shown(lineEdit("Quad_P1X")), "3.50");
        // Only the corner points follow the rotation.
        EXPECT_TRUE(lineEdit("Quad_P0X")->isEnabled());
    }
    EXPECT_TRUE(recorder.reports.empty());

}

// A disabled panel (a locked surface selected, or none) keeps the corner points disabled
// with every other editor, whatever rotation arrives; enabled again, the points follow
// the rotation the panel shows.
TEST_F(SurfacePropertiesControlTest, ADisabledPanelKeepsTheCornerPointsDisabledWhateverTheRotation)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool pointsEnabled;
    };
    // The steps share one panel and build on each other, so their order matters. The 90 degrees
    // that arrive while the panel is locked change nothing at once, but decide the result when it
    // is unlocked.
    const Step steps[] = {
        {"locked surface selected", [this] { panel.setPropertiesEnabled(false, false); }, false},
        {"its rotation 0 arrives", [this] { panel.updateBoundPropertyValue("Quad_Rotation", 0.0); }, false},
        {"its rotation 90 degrees arrives", [this] { panel.updateBoundPropertyValue("Quad_Rotation", kPi / 2); },
         false},
        {"unlocked at 90 degrees", [this] { panel.setPropertiesEnabled(true, false); }, true},
        {"turned to 30 degrees", [this] { panel.updateBoundPropertyValue("Quad_Rotation", kPi / 6); }, false},
        {"locked and unlocked at 30 degrees",
         [this] {
             panel.setPropertiesEnabled(false, false);
             // Enabling the panel must apply the rule to the rotation shown, 30 degrees here, and
             // not simply enable each editor.
             panel.setPropertiesEnabled(true, false);
         },
         false},
        {"nothing selected", [this] { panel.setPropertiesEnabled(false, true); }, false},
        {"the rule on its own while disabled", [this] { panel.enablePoints(0.0); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(panel.areP1ThroughP4Enabled(), step.pointsEnabled);
        for (int id = PropertyFieldId::Quad_P1X; id <= PropertyFieldId::Quad_P4Z; ++id) {
            auto* field = qobject_cast<LineEditPropertyImpl*>(
                panel.findProperty(PropertyFieldId::ItemString(PropertyFieldId::FieldId(id)))->getWidget());
            EXPECT_EQ(field->getLineEditRef()->isReadOnly(), !step.pointsEnabled);
            // A disabled point must also be out of reach of the focus, by Tab or by click, and get
            // its focus policy back when enabled.
            EXPECT_EQ(field->getLineEditRef()->focusPolicy() == Qt::NoFocus, !step.pointsEnabled);
        }
    }
}

TEST_F(SurfacePropertiesControlTest, TypedRotationAppliesThePointRuleFocusAloneDoesNot)
{
    panel.setPropertyEventListener(&recorder);
    Host host(panel.getWidget());
    // The rule runs on the committed edit: 30 degrees is no multiple of 90, so the points are
    // disabled. The rotation field itself stays editable, which lets the -90 typed next enable
    // them again.
    type(host, "Quad_Rotation", "30");
    EXPECT_FALSE(panel.areP1ThroughP4Enabled());
    type(host, "Quad_Rotation", "-90");
    EXPECT_TRUE(panel.areP1ThroughP4Enabled());

    // The model turns the surface to 30 degrees; focus moving through the rotation field
    // without an edit leaves the points as they are.
    panel.updateBoundPropertyValue("Quad_Rotation", kPi / 6);
    recorder.reports.clear();
    lineEdit("Quad_Rotation")->setBoundPropertyFocus(true);
    Host::settle();
    // Enables the points against the 30 degrees shown, while the field has the focus. If leaving
    // the field applied the rule again, they would be disabled and the last check would fail.
    panel.enablePoints(0.0);
    host.other->setFocus();
    Host::settle();
    // No value report between the two focus reports: leaving a field without typing commits
    // nothing.
    EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::FocusLost}));
    EXPECT_TRUE(panel.areP1ThroughP4Enabled());
}
