// The SPL settings panel: what it reports to its listener for each edit (texts turned
// into a bandwidth, a frequency in Hz and a grid step in metres), the lower/upper order
// rule, the frequency carried across a bandwidth change, values pushed from the model,
// the colour bar it drives and its theme colours; and, shown in a window with the SPL
// adapter, the frequency box showing the frequency the project holds after the user
// picks a bandwidth from its list and after a load.
#include "support/ListPick.h"
#include "support/ProjectFixture.h"
#include "support/UiTestFixture.h"

#include "src/data/Project/ProjectSettings.h"
#include "src/data/Spl/SplTypes.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace orvale;

namespace {

struct Event
{
    BoundPropertyEvent event;
    QString name;
    QVariant value;
};

class Recorder : public IBindablePropertyEventListener
{
public:
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override
    {
        events.push_back({event, name, value});
    }
    std::vector<Event> events;
};

QString Name(PropertyFieldId::FieldId id)
{
    return PropertyFieldId::ItemString(id);
}

class SplPropertiesControlTest : public test::UiTestFixture
{
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        // The SPL fields' limits, as the tab gives the colour bar.
        bar.setMaximum(132.0);
        bar.setMinimum(36.0);
        panel = std::make_unique<SplPropertiesControl>();
        panel->setColorWidget(&bar);
        panel->setPropertyEventListener(&recorder);
    }

    BindableProperty* editor(PropertyFieldId::FieldId id) const { return panel->findProperty(Name(id)); }
    QVariant shown(PropertyFieldId::FieldId id) const { return editor(id)->boundValue(); }
    // The user's edit: the editor takes the value and reports it.
    void edit(PropertyFieldId::FieldId id, const QVariant& value)
    {
        recorder.events.clear();
        editor(id)->setBoundValue(value, true);
    }
    // The last event the listener got for the field.
    const Event* last(PropertyFieldId::FieldId id) const
    {
        for (auto it = recorder.events.rbegin(); it != recorder.events.rend(); ++it)
            if (it->name == Name(id))
                return &*it;
        return nullptr;
    }

    SPLVerticalRangeSliderWidget bar;
    Recorder recorder;
    std::unique_ptr<SplPropertiesControl> panel;
};

} // namespace

TEST_F(SplPropertiesControlTest, StartsAtVocalBandsMediumAnd80To112)
{
    EXPECT_EQ(shown(PropertyFieldId::Spl_Mode).toString(), "Vocal Bands");
    EXPECT_EQ(shown(PropertyFieldId::Spl_Res).toString(), "Medium");
    EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Max_dB).toDouble(), 112.0);
    EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Min_dB).toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(panel->lowerSpl(), 80.0);
    EXPECT_DOUBLE_EQ(panel->upperSpl(), 112.0);
    EXPECT_EQ(panel->mode(), SplTypes::VocalBands);
    // No listener was set while the panel was built.
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(SplPropertiesControlTest, EditsReachTheListenerAsModelValues)
{
    struct Case
    {
        PropertyFieldId::FieldId field;
        QVariant typed;
        QVariant reported;
    };
    const Case cases[] = {
        {PropertyFieldId::Spl_Mode, "Octave", QVariant::fromValue(SplTypes::Octave)},
        {PropertyFieldId::Spl_Freq, "4 kHz", 4000.0},
        {PropertyFieldId::Spl_Freq, "31.5 Hz", 31.5},
        {PropertyFieldId::Spl_Mode, "1/3 Octave", QVariant::fromValue(SplTypes::ThirdOctave)},
        {PropertyFieldId::Spl_Freq, "1.25 kHz", 1250.0},
        {PropertyFieldId::Spl_Mode, "All Bands", QVariant::fromValue(SplTypes::AllBands)},
        {PropertyFieldId::Spl_Res, "High", 0.5},
        {PropertyFieldId::Spl_Res, "Low", 2.0},
        {PropertyFieldId::Spl_Res, "Medium", 1.0},
        {PropertyFieldId::Spl_Max_dB, 120.0, 120.0},
        {PropertyFieldId::Spl_Min_dB, 60.0, 60.0},
        {PropertyFieldId::Spl_Auto_Adjust, true, true},
    };
    for (const Case& c : cases) {
        edit(c.field, c.typed);
        const Event* event = last(c.field);
        ASSERT_NE(event, nullptr) << Name(c.field).toStdString();
        EXPECT_EQ(event->event, BoundPropertyEvent::ValueChanged);
        EXPECT_EQ(event->value, c.reported) << Name(c.field).toStdString() << " " << c.typed.toString().toStdString();
    }
    // The mode travels as a SplTypes::Mode, not as its text or number.
    edit(PropertyFieldId::Spl_Mode, "Octave");
    EXPECT_EQ(last(PropertyFieldId::Spl_Mode)->value.userType(), qMetaTypeId<SplTypes::Mode>());
}

TEST_F(SplPropertiesControlTest, AHighlightedFrequencyIsReportedAsAChangeInHz)
{
    edit(PropertyFieldId::Spl_Mode, "Octave");
    recorder.events.clear();
    panel->onBoundPropertyChanged(BoundPropertyEvent::Action, Name(PropertyFieldId::Spl_Freq), "2 kHz");
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].event, BoundPropertyEvent::ValueChanged);
    EXPECT_EQ(recorder.events[0].value, QVariant(2000.0));
    EXPECT_EQ(panel->lastFrequency().toString(), "2 kHz");
}

TEST_F(SplPropertiesControlTest, ALowerAboveTheUpperOrAnUpperBelowTheLowerIsRefused)
{
    struct Case
    {
        PropertyFieldId::FieldId field;
        double typed;
        double shownAfter;
    };
    const Case cases[] = {
        {PropertyFieldId::Spl_Min_dB, 120.0, 80.0},  // above the upper 112
        {PropertyFieldId::Spl_Min_dB, 112.0, 80.0},  // equal to it
        {PropertyFieldId::Spl_Max_dB, 70.0, 112.0},  // below the lower 80
        {PropertyFieldId::Spl_Max_dB, 80.0, 112.0},  // equal to it
        {PropertyFieldId::Spl_Min_dB, 100.0, 100.0}, // accepted
        {PropertyFieldId::Spl_Max_dB, 101.0, 101.0}, // accepted
        {PropertyFieldId::Spl_Min_dB, 101.0, 100.0}, // refused against the new upper
    };
    for (const Case& c : cases) {
        edit(c.field, c.typed);
        EXPECT_DOUBLE_EQ(shown(c.field).toDouble(), c.shownAfter) << Name(c.field).toStdString() << " " << c.typed;
        const Event* event = last(c.field);
        ASSERT_NE(event, nullptr);
        EXPECT_DOUBLE_EQ(event->value.toDouble(), c.shownAfter);
    }
    EXPECT_DOUBLE_EQ(panel->lowerSpl(), 100.0);
    EXPECT_DOUBLE_EQ(panel->upperSpl(), 101.0);
    // The colour bar follows the accepted values.
    EXPECT_DOUBLE_EQ(bar.lowValue(), 100.0);
    EXPECT_DOUBLE_EQ(bar.highValue(), 101.0);
}

TEST_F(SplPropertiesControlTest, ABandwidthChangeKeepsTheChosenFrequency)
{
    edit(PropertyFieldId::Spl_Mode, "Octave");
    edit(PropertyFieldId::Spl_Freq, "4 kHz");
    edit(PropertyFieldId::Spl_Mode, "1/3 Octave");
    EXPECT_EQ(shown(PropertyFieldId::Spl_Freq).toString(), "4 kHz");
    // The listener hears the frequency again, in Hz, and the new bandwidth.
    ASSERT_NE(last(PropertyFieldId::Spl_Freq), nullptr);
    EXPECT_EQ(last(PropertyFieldId::Spl_Freq)->value, QVariant(4000.0));
    EXPECT_EQ(last(PropertyFieldId::Spl_Mode)->value, QVariant::fromValue(SplTypes::ThirdOctave));

    // A third-octave band that the octave list lacks goes to the nearest octave band.
    edit(PropertyFieldId::Spl_Freq, "5 kHz");
    edit(PropertyFieldId::Spl_Mode, "Octave");
    EXPECT_EQ(shown(PropertyFieldId::Spl_Freq).toString(), "4 kHz");
    EXPECT_EQ(last(PropertyFieldId::Spl_Freq)->value, QVariant(4000.0));
}

TEST_F(SplPropertiesControlTest, ModelValuesAreShownWithoutReportingBack)
{
    panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Mode), static_cast<int>(SplTypes::Octave));
    panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Freq), 1000.0);
    panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Res), 2.0);
    EXPECT_EQ(shown(PropertyFieldId::Spl_Mode).toString(), "Octave");
    EXPECT_EQ(shown(PropertyFieldId::Spl_Freq).toString(), "1 kHz");
    EXPECT_EQ(shown(PropertyFieldId::Spl_Res).toString(), "Low");
    // The frequency combo re-reports the frequency it selects; nothing else comes back.
    for (const Event& event : recorder.events)
        EXPECT_EQ(event.name, Name(PropertyFieldId::Spl_Freq));

    // While the bandwidth is a combined one, a frequency from the model changes nothing.
    for (const SplTypes::Mode mode : {SplTypes::VocalBands, SplTypes::AllBands}) {
        panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Mode), QVariant::fromValue(mode));
        const QString before = shown(PropertyFieldId::Spl_Freq).toString();
        recorder.events.clear();
        panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Freq), 4000.0);
        EXPECT_EQ(shown(PropertyFieldId::Spl_Freq).toString(), before);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(panel->lastFrequency().toString(), "1 kHz");
    }
}

TEST_F(SplPropertiesControlTest, ARangeFromTheModelKeepsTheLowerBelowTheUpper)
{
    struct Case
    {
        double min, max;
        double shownMin, shownMax;
    };
    const Case cases[] = {{100.0, 90.0, 89.0, 90.0}, {60.0, 90.0, 60.0, 90.0}, {120.0, 130.0, 120.0, 130.0},
                          {70.0, 70.0, 69.0, 70.0}};
    for (const Case& c : cases) {
        recorder.events.clear();
        panel->updateMinMaxBoundProperties(c.min, c.max);
        EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Min_dB).toDouble(), c.shownMin);
        EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Max_dB).toDouble(), c.shownMax);
        EXPECT_DOUBLE_EQ(bar.lowValue(), c.shownMin);
        EXPECT_DOUBLE_EQ(bar.highValue(), c.shownMax);
        EXPECT_TRUE(recorder.events.empty());
    }
    // One end at a time, the order rule applies against the other end shown.
    panel->updateMinMaxBoundProperties(80.0, 112.0);
    panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Min_dB), 115.0);
    EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Min_dB).toDouble(), 80.0);
    panel->updateBoundPropertyValue(Name(PropertyFieldId::Spl_Max_dB), 100.0);
    EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Max_dB).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(bar.lowValue(), 80.0);
    EXPECT_DOUBLE_EQ(bar.highValue(), 100.0);
}

TEST_F(SplPropertiesControlTest, TheColourBarHandlesReportTheirValues)
{
    panel->updateMinBoundProperties(70.0);
    panel->updateMaxBoundProperties(95.0);
    EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Min_dB).toDouble(), 70.0);
    EXPECT_DOUBLE_EQ(shown(PropertyFieldId::Spl_Max_dB).toDouble(), 95.0);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].name, Name(PropertyFieldId::Spl_Min_dB));
    EXPECT_EQ(recorder.events[0].value, QVariant(70.0));
    EXPECT_EQ(recorder.events[1].name, Name(PropertyFieldId::Spl_Max_dB));
    EXPECT_EQ(recorder.events[1].value, QVariant(95.0));
    EXPECT_DOUBLE_EQ(panel->lowerSpl(), 70.0);
    EXPECT_DOUBLE_EQ(panel->upperSpl(), 95.0);

    bool called = false;
    panel->setColorFunction([&called](double) {
        called = true;
        return QColor(Qt::red);
    });
    ASSERT_TRUE(bar.colorFunction());
    EXPECT_EQ(bar.colorFunction()(90.0), QColor(Qt::red));
    EXPECT_TRUE(called);
}

TEST_F(SplPropertiesControlTest, TheAdjustButtonReportsAnUncheckedPress)
{
    auto* button = panel->getWidget()->findChild<MyPropertyButton*>(Name(PropertyFieldId::Spl_Adjust_Spl_Range));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Adjust range to data");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].event, BoundPropertyEvent::ValueChanged);
    EXPECT_EQ(recorder.events[0].name, Name(PropertyFieldId::Spl_Adjust_Spl_Range));
    EXPECT_EQ(recorder.events[0].value, QVariant(false));
}

TEST_F(SplPropertiesControlTest, SeparatorLinesFollowTheTheme)
{
    std::vector<QFrame*> lines;
    for (QFrame* frame : panel->getWidget()->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine)
            lines.push_back(frame);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& [theme, colour] : {std::pair{UiTypes::Day, "#cccccc"}, std::pair{UiTypes::Night, "#000000"}}) {
        panel->onAppThemeChanged(theme);
        for (QFrame* line : lines)
            EXPECT_EQ(line->styleSheet(), QStringLiteral("QFrame { background-color: %1; }").arg(colour));
    }
}

namespace {

// The panel shown in a window and wired to the SPL adapter, as the main window wires it,
// so that a list the user opens and closes runs as in the program.
class SplPanelShownTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        panel = std::make_unique<SplPropertiesControl>();
        adapter = std::make_unique<SplAdapter>(panel.get());
        panel->setPropertyEventListener(adapter.get());
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel->getWidget());
        window.resize(300, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        // The panel's frame goes with the panel, not with the window.
        window.layout()->removeWidget(panel->getWidget());
        panel->getWidget()->setParent(nullptr);
        adapter.reset();
        panel.reset();
        ProjectFixture::TearDown();
    }

    QComboBox* box(PropertyFieldId::FieldId id) const
    {
        return qobject_cast<QComboBox*>(panel->findProperty(Name(id))->getWidget());
    }

    // Runs the posted zero-delay single shots (the report after a list closes).
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The user's pick from the box's list.
    void Pick(PropertyFieldId::FieldId id, const QString& option) const
    {
        ASSERT_TRUE(test::PickFromList(box(id), option));
    }

    ProjectSettings* settings() const { return document()->projectSettings(); }

    QWidget window;
    std::unique_ptr<SplPropertiesControl> panel;
    std::unique_ptr<SplAdapter> adapter;
};

} // namespace

// Octave at 1 kHz, then 1/3 Octave picked from the list: the box showed "31.5 Hz" while
// the project kept 1000 Hz, the list's closing having refilled the frequencies.
TEST_F(SplPanelShownTest, AfterABandwidthPickTheBoxShowsTheFrequencyTheProjectHolds)
{
    struct Case
    {
        const char* mode;
        const char* frequency;
        const char* newMode;
        const char* shown;
        double hz;
        SplTypes::Mode held;
    };
    const Case cases[] = {
        {"Octave", "1 kHz", "1/3 Octave", "1 kHz", 1000.0, SplTypes::ThirdOctave},
        {"Octave", "125 Hz", "1/3 Octave", "125 Hz", 125.0, SplTypes::ThirdOctave},
        // 1250 Hz lies nearer 1 kHz than 2 kHz.
        {"1/3 Octave", "1.25 kHz", "Octave", "1 kHz", 1000.0, SplTypes::Octave},
        {"1/3 Octave", "8 kHz", "Octave", "8 kHz", 8000.0, SplTypes::Octave},
        // The list closed on the bandwidth it showed.
        {"Octave", "2 kHz", "Octave", "2 kHz", 2000.0, SplTypes::Octave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.frequency + " to " + c.newMode);
        Pick(PropertyFieldId::Spl_Mode, c.mode);
        Pick(PropertyFieldId::Spl_Freq, c.frequency);
        Pick(PropertyFieldId::Spl_Mode, c.newMode);
        EXPECT_EQ(box(PropertyFieldId::Spl_Mode)->currentText().toStdString(), c.newMode);
        EXPECT_EQ(settings()->splOctaveMode(), c.held);
        EXPECT_EQ(box(PropertyFieldId::Spl_Freq)->currentText().toStdString(), c.shown);
        EXPECT_DOUBLE_EQ(settings()->splFrequencyCenter(), c.hz);
    }
    EXPECT_EQ(CommandProcessor::Instance()->GetUndoStack()->count(), 0);
}

// A loaded project's bandwidth and frequency are shown, whatever the panel showed before.
TEST_F(SplPanelShownTest, AfterALoadTheBoxShowsTheLoadedFrequency)
{
    settings()->setSplOctaveMode(SplTypes::ThirdOctave);
    settings()->setSplFrequencyCenter(1250.0);
    const QString file = path("third_octave.at");
    ASSERT_TRUE(document()->Save(file));
    project_test::ResetDocument();

    Pick(PropertyFieldId::Spl_Mode, "Octave");
    Pick(PropertyFieldId::Spl_Freq, "250 Hz");
    ASSERT_TRUE(document()->Load(file));
    // As the main window loads a project.
    adapter->VenueChanged(VenueReplaced, nullptr);
    adapter->FillUIPanel();
    Settle();
    EXPECT_EQ(box(PropertyFieldId::Spl_Mode)->currentText(), "1/3 Octave");
    EXPECT_EQ(box(PropertyFieldId::Spl_Freq)->currentText(), "1.25 kHz");
    EXPECT_DOUBLE_EQ(settings()->splFrequencyCenter(), 1250.0);
    EXPECT_FALSE(document()->fileModified());
}
