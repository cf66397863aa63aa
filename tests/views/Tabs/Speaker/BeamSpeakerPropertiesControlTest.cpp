// The array and beam properties panel: the second beam's column only for "Dual (Dante)",
// a beam's steering, spreading and smoothing rows by its algorithm, the selected beam
// reported through the hidden switch and highlighted, values from the model shown
// without being reported, and typed values clamped to the field ranges.
#include "GridControl/EditorTestSupport.h"
#include "support/UiTestFixture.h"

#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include <stdexcept>
#include <vector>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;

namespace {

// Angles are stored in radians but typed and shown in degrees, so expected values are written as
// parts of pi: 90 degrees is kPi / 2.
constexpr double kPi = 3.14159265358979323846;

using Event = BoundPropertyEvent;
using Id = PropertyFieldId::FieldId;

// These are the exact entry texts of the beam count list. chooseInCombo looks them up with
// findText, which gives -1 for a text that is not in the list.
const QString kDual = QStringLiteral("Dual (Dante)");
const QString kSingle = QStringLiteral("Single");

// Exposes the building steps that take a beam number.
class OpenPanel : public BeamSpeakerPropertiesControl
{
public:
    using BeamSpeakerPropertiesControl::bindBeamProperties;
    using BeamSpeakerPropertiesControl::setupBeamProperties;
};

// Google Test makes a new fixture for each test, so every test starts with a freshly built panel.
// The helpers reach widgets through property names and column frames. Tests that need focus,
// clicks or pixels put the panel into a Host window; the others work on a panel that is not on
// screen.
class BeamSpeakerPropertiesControlTest : public test::UiTestFixture
{
protected:
    // The name must belong to a bound property, since the result of findProperty is used without a
    // check.
    QWidget* editor(const QString& name) const { return panel.findProperty(name)->getWidget(); }
    // isVisibleTo tells whether the widget would show if the panel did, so it works while the
    // panel is off screen, where isVisible would be false for everything.
    bool shows(QWidget* widget) const { return widget->isVisibleTo(panel.getWidget()); }
    bool shows(const QString& name) const { return shows(editor(name)); }

    // The beam column (1 or 2) and its label of the text.
    QFrame* frame(int beam) const
    {
        // The column is found as the direct parent of its gain editor. This relies on the editors
        // being placed straight into the column's frame.
        return qobject_cast<QFrame*>(editor(beam == 1 ? "Beam_MainGain1" : "Beam_MainGain2")->parentWidget());
    }
    QLabel* label(int beam, const QString& text) const
    {
        // The first label with exactly this text wins. The result is null when there is none, and
        // row passes it on unchecked, so its text must exist in the column.
        for (QLabel* l : frame(beam)->findChildren<QLabel*>())
            if (l->text() == text)
                return l;
        return nullptr;
    }
    // A labelled row shows when its label and editor both show, hides when both hide.
    // Returns 1 shown, 0 hidden, -1 mixed.
    int row(int beam, const QString& text, const char* field) const
    {
        // The stem and beam number make the property name: "Beam_MainGain" with beam 2 gives
        // "Beam_MainGain2".
        const QString name = QString::fromLatin1(field) + QString::number(beam);
        const bool a = shows(label(beam, text));
        const bool b = shows(name);
        // The -1 equals neither expected value, so a row with just its label or just its editor
        // hidden fails a check for shown as well as one for hidden.
        return a == b ? int(a) : -1;
    }
    QFrame* divider() const
    {
        // The divider is recognised by its frame shape, not by a name.
        for (QFrame* f : panel.getWidget()->findChildren<QFrame*>())
            if (f->frameShape() == QFrame::VLine)
                return f;
        return nullptr;
    }
    static QString background(const char* colour)
    {
        // Compared as a whole string with the frame's style sheet, so spacing and the case of the
        // colour must match exactly.
        return QStringLiteral("QWidget { background-color: %1; }").arg(QLatin1String(colour));
    }
    void chooseInCombo(const QString& name, const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(editor(name));
        ASSERT_NE(combo, nullptr);
        // Setting the index stands for the user's choice. Qt signals a change only when the index
        // differs, so the list must be on another entry beforehand for a report to follow.
        combo->setCurrentIndex(combo->findText(text));
    }

    // Steering, spreading, smoothing rows of a beam.
    std::vector<int> shapeRows(int beam) const
    {
        // The order matches the expected vectors below, so {1, 0, 1} means steering and smoothing
        // shown, spreading hidden.
        return {row(beam, "Steering:", "Beam_SteeringAngle"), row(beam, "Spreading:", "Beam_SpreadingAngle"),
                row(beam, "Smoothing:", "Beam_Smoothing")};
    }

    BeamSpeakerPropertiesControl panel;
    EventRecorder recorder;
};

const std::vector<int> kAllShown{1, 1, 1};
const std::vector<int> kAllHidden{0, 0, 0};

// Beam 1's labelled rows by label text and field stem, in column order.
const std::pair<const char*, const char*> kLabelledRows[] = {
    {"Gain:", "Beam_MainGain"},         {"Top Throw:", "Beam_TopRearAngle"},
    {"Bottom Throw:", "Beam_BottomFrontAngle"}, {"Steering:", "Beam_SteeringAngle"},
    {"Spreading:", "Beam_SpreadingAngle"},      {"Smoothing:", "Beam_Smoothing"}};

} // namespace

// Checks the state straight after construction, with no value sent and no window around the panel.
TEST_F(BeamSpeakerPropertiesControlTest, StartsInSingleModeWithOnlyTheMainColumnShown)
{
    EXPECT_EQ(panel.getWidget()->objectName(), "BeamSpeakerPropertiesGridControl");
    EXPECT_EQ(panel.selectedBeam(), 1);
    EXPECT_FALSE(panel.isDual());

    // Every beam field is bound, in beam 1's column or beam 2's.
    for (int id = Id::Beam_AutoManual1; id <= Id::Beam_Smoothing2; ++id) {
        const QString name = PropertyFieldId::ItemString(Id(id));
        // A fatal check, because editor() on the next line uses the property without testing it.
        ASSERT_NE(panel.findProperty(name), nullptr) << name.toStdString();
        // The order of the ids carries the beam: those up to Beam_Smoothing1 belong in the first
        // column, those after it in the second.
        EXPECT_EQ(editor(name)->parentWidget(), frame(id <= Id::Beam_Smoothing1 ? 1 : 2)) << name.toStdString();
    }
    EXPECT_EQ(frame(1)->objectName(), "beamShapeWidget");

    ASSERT_NE(label(1, "MAIN"), nullptr);
    ASSERT_NE(label(2, "2ND"), nullptr);
    EXPECT_TRUE(shows(label(1, "MAIN")));
    EXPECT_FALSE(shows(label(2, "2ND")));
    for (const auto& [text, stem] : kLabelledRows) {
        // Spreading and smoothing show as well: until an algorithm is sent, none of the main
        // column's labelled rows is hidden.
        EXPECT_EQ(row(1, text, stem), 1) << text;
        EXPECT_EQ(row(2, text, stem), 0) << text;
    }
    for (int beam : {1, 2}) {
        EXPECT_EQ(shows("Beam_Manual" + QString::number(beam)), beam == 1);
        EXPECT_FALSE(shows("Beam_AutoManual" + QString::number(beam)));
        EXPECT_FALSE(shows("Beam_EvenessMaxSpl" + QString::number(beam)));
        // Smoothing starts switched on for both beams, also in the hidden second column. The test
        // of beam selection relies on this when it flips the switch to false.
        EXPECT_EQ(panel.findProperty("Beam_Smoothing" + QString::number(beam))->boundValue(), QVariant(true));
        // In single mode neither column is highlighted, although beam 1 counts as selected.
        EXPECT_EQ(frame(beam)->styleSheet(), background("#F8F8F8"));
    }
    // This switch stays hidden because it merely carries the selection: false for beam 1, true for
    // beam 2.
    EXPECT_FALSE(shows("Beam_BeamSelection"));
    ASSERT_NE(divider(), nullptr);
    EXPECT_FALSE(shows(divider()));
    // The array's own fields show.
    for (const char* name : {"Beam_PosX", "Beam_PosY", "Beam_TopPosition", "Beam_CenterPosition",
                              "Beam_BottomPosition", "Beam_YawPosition", "Beam_PitchPosition", "Beam_Modules",
                              "Beam_Beams", "Cluster_Gain", "Cluster_Delay", "Beam_Comments"})
        EXPECT_TRUE(shows(name)) << name;
    EXPECT_EQ(qobject_cast<QComboBox*>(editor("Beam_Beams"))->count(), 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(editor("Beam_Manual1"))->itemText(2), "Raked Floor");
}

TEST_F(BeamSpeakerPropertiesControlTest, SecondBeamRowsShowOnlyForDualBeams)
{
    // Attached before the first update, so the recorder would catch a report caused by any of the
    // model's values below.
    panel.setPropertyEventListener(&recorder);
    panel.updateBoundPropertyValue("Beam_Beams", kDual);
    EXPECT_TRUE(panel.isDual());
    EXPECT_TRUE(shows(label(2, "2ND")));
    EXPECT_TRUE(shows("Beam_Manual2"));
    for (const auto& [text, stem] : kLabelledRows)
        EXPECT_EQ(row(2, text, stem), 1) << text;
    // The throw rows pair their label with the angle editor, so the distance editors beside them
    // are checked separately.
    EXPECT_TRUE(shows("Beam_TopRearDistance2"));
    EXPECT_TRUE(shows("Beam_BottomFrontDistance2"));
    EXPECT_TRUE(shows(divider()));
    // These fields are bound but stay hidden in dual mode too.
    for (const char* name : {"Beam_AutoManual1", "Beam_AutoManual2", "Beam_EvenessMaxSpl1", "Beam_EvenessMaxSpl2"})
        EXPECT_FALSE(shows(name)) << name;

    // The same count again changes nothing: a row hidden since stays hidden.
    panel.updateBoundPropertyValue("Beam_Manual2", "Raked Floor");
    panel.updateBoundPropertyValue("Beam_Beams", kDual);
    // Raked Floor hid the three rows. Had the repeated count been handled as a change to dual, all
    // three would be back.
    EXPECT_EQ(shapeRows(2), kAllHidden);

    panel.updateBoundPropertyValue("Beam_Beams", kSingle);
    EXPECT_FALSE(panel.isDual());
    EXPECT_FALSE(shows(label(2, "2ND")));
    EXPECT_FALSE(shows("Beam_Manual2"));
    EXPECT_EQ(row(2, "Gain:", "Beam_MainGain"), 0);
    EXPECT_FALSE(shows(divider()));
    // None of the four model updates above has been reported.
    EXPECT_TRUE(recorder.reports.empty());

    // The user's choice takes the same way and is reported.
    chooseInCombo("Beam_Beams", kDual);
    EXPECT_TRUE(panel.isDual());
    // The model left the list on "Single", so choosing dual is a real change. It gives exactly one
    // report, with no extra one for the beam selection.
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].event, Event::ValueChanged);
    EXPECT_EQ(recorder.reports[0].name, "Beam_Beams");
    EXPECT_EQ(recorder.reports[0].value, QVariant(kDual));
}

TEST_F(BeamSpeakerPropertiesControlTest, AlgorithmDecidesTheSteeringSpreadingAndSmoothingRows)
{
    struct Case
    {
        const char* algorithm;
        std::vector<int> rows; // steering, spreading, smoothing
    };
    // The order makes the rows move both ways: Raked Floor hides what Flat Floor showed, then
    // Steer / Spread has to bring all three back.
    const Case cases[] = {{"Flat Floor", {1, 0, 1}}, {"Raked Floor", kAllHidden}, {"Steer / Spread", kAllShown}};
    // Dual first, because in single mode beam 2's rows stay hidden whatever its algorithm.
    panel.updateBoundPropertyValue("Beam_Beams", kDual);
    for (int beam : {1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.algorithm) + " beam " + std::to_string(beam));
            panel.updateBoundPropertyValue("Beam_Manual" + QString::number(beam), c.algorithm);
            EXPECT_EQ(shapeRows(beam), c.rows);
            // Gain and throws never follow the algorithm.
            EXPECT_EQ(row(beam, "Gain:", "Beam_MainGain"), 1);
            EXPECT_EQ(row(beam, "Top Throw:", "Beam_TopRearAngle"), 1);
            EXPECT_EQ(row(beam, "Bottom Throw:", "Beam_BottomFrontAngle"), 1);
        }

    // Single: beam 2's algorithm changes nothing, beam 1's still applies.
    panel.updateBoundPropertyValue("Beam_Beams", kSingle);
    panel.updateBoundPropertyValue("Beam_Manual2", "Raked Floor");
    panel.updateBoundPropertyValue("Beam_Manual2", "Steer / Spread");
    // The last algorithm sent would show all three rows in dual mode, so it is single mode that
    // keeps them hidden.
    EXPECT_EQ(shapeRows(2), kAllHidden);
    // Going dual shows beam 2's rows whatever its algorithm, until its algorithm arrives.
    panel.updateBoundPropertyValue("Beam_Manual2", "Raked Floor");
    panel.updateBoundPropertyValue("Beam_Beams", kDual);
    EXPECT_EQ(shapeRows(2), kAllShown);
    panel.updateBoundPropertyValue("Beam_Manual2", "Raked Floor");
    // The same algorithm sent a second time still applies its rule, although the value did not
    // change. A sender must therefore give the beam count first and the algorithm after it.
    EXPECT_EQ(shapeRows(2), kAllHidden);

    // The user's choice applies the rule too.
    chooseInCombo("Beam_Manual1", "Flat Floor");
    // The loop left beam 1 on Steer / Spread, so this choice is a real change and takes away the
    // spreading row.
    EXPECT_EQ(shapeRows(1), (std::vector<int>{1, 0, 1}));
}

TEST_F(BeamSpeakerPropertiesControlTest, WorkingInABeamSelectsAndHighlightsIt)
{
    panel.setPropertyEventListener(&recorder);
    // Host gives the panel a window with a second widget, other, that can take the focus away from
    // it.
    Host host(panel.getWidget());
    panel.updateBoundPropertyValue("Beam_Beams", kDual);

    // Focus comes from elsewhere each time.
    const auto focus = [&](const char* name) {
        host.other->setFocus();
        Host::settle();
        // Cleared after the focus has settled elsewhere, so reports from leaving the previous
        // field do not mix with those of the field under test.
        recorder.reports.clear();
        panel.findProperty(name)->setBoundPropertyFocus(true);
        Host::settle();
    };
    // Reduces the reports to event and name in the order they came, since the order is part of
    // what is checked.
    const auto reported = [&] {
        std::vector<std::pair<Event, QString>> r;
        for (const auto& report : recorder.reports)
            r.emplace_back(report.event, report.name);
        return r;
    };
    using Reports = std::vector<std::pair<Event, QString>>;

    // Focus on beam 2's gain: the focus, then the selection, reported; beam 2 highlighted.
    for (int repeat = 0; repeat < 2; ++repeat) {
        focus("Beam_MainGain2");
        // The second pass finds beam 2 already selected and expects the same two reports: the
        // selection is reported at each focus, not just when it changes.
        EXPECT_EQ(reported(), (Reports{{Event::FocusGained, "Beam_MainGain2"},
                                       {Event::ValueChanged, "Beam_BeamSelection"}}));
        EXPECT_EQ(recorder.reports[1].value, QVariant(true));
        EXPECT_EQ(panel.selectedBeam(), 2);
        // In the light theme the selected column takes #f3f3f3 and the other keeps #F8F8F8.
        EXPECT_EQ(frame(2)->styleSheet(), background("#f3f3f3"));
        EXPECT_EQ(frame(1)->styleSheet(), background("#F8F8F8"));
    }
    // The rule reaches the blank rows of the column: its pixels take the colour.
    const QImage image = frame(2)->grab().toImage();
    // Sampled level with a blank label, two pixels in from the column's right edge. A matching
    // style sheet string alone would not prove that the colour is painted there. QColor::name
    // gives lower-case hex, hence the spelling.
    EXPECT_EQ(image.pixelColor(frame(2)->width() - 2, label(2, " ")->geometry().center().y()).name(), "#f3f3f3");

    // The array's own fields leave the selection alone.
    for (const char* name : {"Beam_PosX", "Cluster_Gain"}) {
        focus(name);
        // A single report, the focus itself; beam 2 stays selected from the step before.
        EXPECT_EQ(reported(), (Reports{{Event::FocusGained, name}})) << name;
        EXPECT_EQ(panel.selectedBeam(), 2);
    }

    // Flipping beam 1's smoothing: the value, then the selection.
    host.other->setFocus();
    Host::settle();
    recorder.reports.clear();
    QTest::mouseClick(editor("Beam_Smoothing1"), Qt::LeftButton);
    Host::settle();
    ASSERT_GE(recorder.reports.size(), 2u);
    // Counted from the end, because the click may also move the focus and put further reports in
    // front. The last two are the new value and the selection it causes.
    const auto& flip = recorder.reports[recorder.reports.size() - 2];
    EXPECT_EQ(flip.event, Event::ValueChanged);
    EXPECT_EQ(flip.name, "Beam_Smoothing1");
    // The switch starts at true, so one click gives false.
    EXPECT_EQ(flip.value, QVariant(false));
    EXPECT_EQ(recorder.reports.back().name, "Beam_BeamSelection");
    EXPECT_EQ(recorder.reports.back().value, QVariant(false));
    EXPECT_EQ(panel.selectedBeam(), 1);
    EXPECT_EQ(frame(1)->styleSheet(), background("#f3f3f3"));

    // Highlighting an entry of beam 2's algorithm list selects beam 2.
    recorder.reports.clear();
    // The list's signal is emitted directly, so no popup has to be opened.
    emit qobject_cast<QComboBox*>(editor("Beam_Manual2"))->textHighlighted("Flat Floor");
    EXPECT_EQ(reported(), (Reports{{Event::Action, "Beam_Manual2"}, {Event::ValueChanged, "Beam_BeamSelection"}}));
    EXPECT_EQ(panel.selectedBeam(), 2);

    // The model moves the selection without a report.
    recorder.reports.clear();
    panel.updateBoundPropertyValue("Beam_BeamSelection", false);
    EXPECT_EQ(panel.selectedBeam(), 1);
    EXPECT_EQ(frame(1)->styleSheet(), background("#f3f3f3"));
    EXPECT_TRUE(recorder.reports.empty());

    // Dark theme; then single mode, where neither frame is highlighted.
    panel.onAppThemeChanged(UiTypes::Night);
    // Beam 1 was selected by the model just above, so it takes the dark theme's highlight colour
    // and beam 2 the plain one.
    EXPECT_EQ(frame(1)->styleSheet(), background("#242424"));
    EXPECT_EQ(frame(2)->styleSheet(), background("#141414"));
    panel.updateBoundPropertyValue("Beam_Beams", kSingle);
    // Beam 2 is marked as selected while in single mode, and still no column may be highlighted.
    panel.updateBoundPropertyValue("Beam_BeamSelection", true);
    EXPECT_EQ(frame(1)->styleSheet(), background("#141414"));
    EXPECT_EQ(frame(2)->styleSheet(), background("#141414"));
}

TEST_F(BeamSpeakerPropertiesControlTest, HighlightReachesRowsShownBeforeThePanelWasShown)
{
    // Filled while the tab is not on screen, as when a project loads on the venue tab.
    panel.updateBoundPropertyValue("Beam_Beams", kDual);
    panel.updateBoundPropertyValue("Beam_BeamSelection", true);
    // The window comes after the values, so the rows were switched from hidden to shown before the
    // panel was first on screen.
    Host host(panel.getWidget());
    Host::settle();
    const QImage image = frame(2)->grab().toImage();
    // A heading, a plain row and a row ruled by the algorithm. All three were hidden in single
    // mode and appeared with the change to dual.
    for (const char* text : {"2ND", "Gain:", "Steering:"}) {
        QLabel* l = label(2, text);
        ASSERT_NE(l, nullptr) << text;
        EXPECT_EQ(image.pixelColor(l->geometry().right() - 1, l->geometry().center().y()).name(), "#f3f3f3") << text;
    }
}

TEST_F(BeamSpeakerPropertiesControlTest, ValuesFollowTheSelectedArrayWithoutBeingReported)
{
    panel.setPropertyEventListener(&recorder);
    struct Array
    {
        const char* modules;
        QString beams;
        const char* algorithm1;
        const char* algorithm2;
        double x;
        double yaw;
        double gain;
        const char* comments;
    };
    // Both arrays go into the same panel one after the other and differ in each field, so a value
    // left over from the first would show up in the checks of the second.
    const Array arrays[] = {{"2", kDual, "Flat Floor", "Raked Floor", 1.5, kPi / 2, -3.0, "Stage left"},
                            {"1", kSingle, "Steer / Spread", "Steer / Spread", -20.0, 0.0, 0.0, ""}};
    for (const Array& a : arrays) {
        SCOPED_TRACE(a.modules);
        // In the order the speaker adapter sends them: the beam count before the algorithms.
        panel.updateBoundPropertyValue("Beam_Modules", a.modules);
        panel.updateBoundPropertyValue("Beam_Beams", a.beams);
        panel.updateBoundPropertyValue("Beam_Manual1", a.algorithm1);
        panel.updateBoundPropertyValue("Beam_Manual2", a.algorithm2);
        panel.updateBoundPropertyValue("Beam_PosX", a.x);
        panel.updateBoundPropertyValue("Beam_YawPosition", a.yaw);
        panel.updateBoundPropertyValue("Cluster_Gain", a.gain);
        panel.updateBoundPropertyValue("Beam_Comments", a.comments);

        EXPECT_EQ(panel.findProperty("Beam_Modules")->boundValue(), QVariant(a.modules));
        EXPECT_EQ(panel.findProperty("Beam_Manual1")->boundValue(), QVariant(a.algorithm1));
        EXPECT_NEAR(panel.findProperty("Beam_PosX")->boundValue().toDouble(), a.x, 1e-9);
        EXPECT_NEAR(panel.findProperty("Beam_YawPosition")->boundValue().toDouble(), a.yaw, 1e-9);
        EXPECT_NEAR(panel.findProperty("Cluster_Gain")->boundValue().toDouble(), a.gain, 1e-9);
        EXPECT_EQ(panel.findProperty("Beam_Comments")->boundValue(), QVariant(a.comments));
        EXPECT_EQ(panel.isDual(), a.beams == kDual);
        // False for the first array, whose Flat Floor has no spreading row, and true for the
        // second with Steer / Spread.
        EXPECT_EQ(shows("Beam_SpreadingAngle1"), QString(a.algorithm1) == "Steer / Spread");
        // Hidden for both arrays, for different reasons: the first is dual but its beam 2 uses
        // Raked Floor, the second has Steer / Spread but is single.
        EXPECT_EQ(shows("Beam_SteeringAngle2"), a.beams == kDual && QString(a.algorithm2) != "Raked Floor");
    }
    EXPECT_EQ(qobject_cast<LineEditPropertyImpl*>(editor("Beam_YawPosition"))->getLineEditRef()->text(), "0.0");
    // None of the sixteen updates, eight for each array, may be reported, or loading an array
    // would look like the user editing it.
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(BeamSpeakerPropertiesControlTest, TypedValuesAreClampedToTheFieldRanges)
{
    struct Case
    {
        const char* field;
        const char* typed;
        const char* shownAfter;
        double committed; // stored units: m, rad, dB, ms
    };
    // Each typed number lies outside its range on one side. For steering, 95 is cut to 90, shown
    // as "90.0" and reported as kPi / 2. The shown text also fixes the decimals: three for the
    // delay, one for the others.
    const Case cases[] = {
        {"Beam_TopRearDistance1", "0.5", "1.4", 1.4},
        {"Beam_BottomFrontDistance1", "2000", "1000.0", 1000.0},
        {"Beam_MainGain1", "20", "10.0", 10.0},
        {"Beam_SteeringAngle1", "95", "90.0", kPi / 2},
        {"Beam_BottomFrontAngle1", "-91", "-90.0", -kPi / 2},
        {"Beam_PitchPosition", "100", "90.0", kPi / 2},
        {"Beam_YawPosition", "-200", "-180.0", -kPi},
        {"Cluster_Gain", "-70", "-60.0", -60.0},
        {"Cluster_Delay", "20000", "10000.000", 10000.0},
        {"Beam_TopPosition", "1200", "1000.0", 1000.0},
    };
    panel.setPropertyEventListener(&recorder);
    Host host(panel.getWidget());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = qobject_cast<LineEditPropertyImpl*>(editor(c.field));
        ASSERT_NE(field, nullptr);
        field->setBoundPropertyFocus(true);
        Host::settle();
        // Drops the reports of gaining focus, so the first one left is the committed value.
        recorder.reports.clear();
        QTest::keyClicks(field->getLineEditRef(), c.typed);
        // Taking the focus away is what commits the typed text.
        host.other->setFocus();
        Host::settle();
        EXPECT_EQ(field->getLineEditRef()->text(), c.shownAfter);
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports[0].event, Event::ValueChanged);
        EXPECT_EQ(recorder.reports[0].name, c.field);
        // Compared with a tolerance, as degrees are converted to radians on the way.
        EXPECT_NEAR(recorder.reports[0].value.toDouble(), c.committed, 1e-9);
    }
}

TEST_F(BeamSpeakerPropertiesControlTest, CentreHeightAndYawFieldsTakeTheClicksOnThem)
{
    // The middle row of the position block has a spacer label under its fields.
    Host host(panel.getWidget());
    for (const char* name : {"Beam_CenterPosition", "Beam_YawPosition"}) {
        auto* field = qobject_cast<LineEditPropertyImpl*>(editor(name));
        QLineEdit* edit = field->getLineEditRef();
        const QPoint centre = edit->mapTo(&host.window, edit->rect().center());
        // childAt gives the topmost child at a point in window coordinates, so a label lying over
        // the editor would be returned in its place and would take the click.
        EXPECT_EQ(host.window.childAt(centre), edit) << name;
    }
}

TEST_F(BeamSpeakerPropertiesControlTest, OnlyBeamsOneAndTwoCanBeBuilt)
{
    OpenPanel open;
    // The numbers just below and just above the valid beams 1 and 2.
    for (int beam : {0, 3}) {
        try {
            // Caught by hand rather than with EXPECT_THROW, so that the message can be compared as
            // well.
            open.bindBeamProperties(beam);
            ADD_FAILURE() << "no exception for beam " << beam;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Wrong number of beams specified");
        }
        EXPECT_THROW(open.setupBeamProperties(beam), std::logic_error);
    }
    // Quad_P0X is a field of the surface panel, so this panel has no editor to give for it and
    // must throw.
    EXPECT_THROW(open.asWidget(Id::Quad_P0X), std::logic_error);
}
