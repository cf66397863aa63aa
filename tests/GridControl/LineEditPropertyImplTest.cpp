/*
 * Drives the line editor from both ends: values set by the model and keys typed into a shown
 * window. A field holds its number in a fixed stored unit (metres, radians, Celsius, kilograms)
 * and converts it for display, so the tests compare the text and boundValue() separately. Focus
 * tests share one cycle: focus the field, let Host::settle() run the posted calls, type, then
 * leave or press Return, and compare the recorded events in order. The unit settings are shared by
 * the fields of a test, so a switch also reaches fields that already exist.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QLabel>

#include <cmath>
#include <limits>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;

namespace {

// Published unit definitions, independent of the editor's own factors.
constexpr double kMetresPerFoot = 0.3048;
constexpr double kKilogramsPerPound = 0.45359237;
constexpr double kPi = 3.14159265358979323846;
// Stands for no limit. In feet it becomes infinite, since kMax / 0.3048 overflows, and the tests
// rely on that both for limits and for a refused value.
constexpr double kMax = std::numeric_limits<double>::max();

using Kind = LineEditUnitType;
using Event = BoundPropertyEvent;

class LineEditTest : public test::UiTestFixture
{
protected:
    // Configured as the property factory configures it.
    static LineEditPropertyImpl* makeField(Kind kind, int precision, double min = -kMax, double max = kMax)
    {
        // The caller owns the field: it goes into a unique_ptr or into a Host, whose window
        // becomes its parent and deletes it. min has to lie below max, because setMin and setMax
        // throw when the two limits meet.
        auto* field = new LineEditPropertyImpl(QStringLiteral("Quad_P0X"));
        field->setUnitType(kind);
        field->setMaxLength(32);
        field->setMin(min);
        field->setMax(max);
        field->setDisplayPrecision(precision);
        return field;
    }

    void setUnits(UnitSettings::MeasurementType measurement, UnitSettings::TemperatureType temperature)
    {
        // The two settings are independent, so both are set each time; otherwise one left by an
        // earlier case would carry over.
        units()->setMeasurementUnits(measurement);
        units()->setTemperatureUnits(temperature);
    }

    static QString shown(const LineEditPropertyImpl& field) { return field.getLineEditRef()->text(); }
    static QLabel* label(const LineEditPropertyImpl& field)
    {
        // The unit label is found by the field's name plus Label, so this works only for fields
        // named as makeField names them.
        return field.findChild<QLabel*>(QStringLiteral("Quad_P0XLabel"));
    }
};

// A field shown in a window, its reports recorded, focused as a click focuses it.
struct FocusedField
{
    explicit FocusedField(LineEditPropertyImpl* shown)
        : field(shown)
        , host(shown)
    {
        field->setPropertyEventListener(&recorder);
        field->setBoundPropertyFocus(true);
        // Lets the calls posted by the focus change run, so that the offered number is selected
        // and the first key replaces it.
        Host::settle();
    }

    // Members are destroyed in reverse order: the host goes first and deletes the field with its
    // window while the recorder still exists. With the recorder declared last, the field could
    // report to a listener that is already gone.
    LineEditPropertyImpl* field;
    EventRecorder recorder;
    Host host;
};

const auto M = UnitSettings::Metric;
const auto I = UnitSettings::Imperial;
const auto C = UnitSettings::Celsius;
const auto F = UnitSettings::Fahrenheit;

} // namespace

TEST_F(LineEditTest, ModelValuesAreShownInTheChosenUnits)
{
    struct Case
    {
        Kind kind;
        UnitSettings::MeasurementType measurement;
        UnitSettings::TemperatureType temperature;
        int precision;
        double stored;
        const char* text;
        const char* suffix; // nullptr: no label shown
    };
    // Crossed settings, such as Imperial with Celsius, show which one a kind follows: distance and
    // weight the measurement, temperature its own, and an angle neither.
    const Case cases[] = {
        {Kind::Distance, M, C, 2, 1.234, "1.23", "m"},
        {Kind::Distance, I, C, 2, 1.0, "3.28", "ft"},             // 1 / 0.3048 = 3.2808
        {Kind::Distance, I, F, 2, -0.001, "0.00", "ft"},          // -0.0033 ft: no minus sign
        {Kind::Angle, M, C, 1, kPi / 2, "90.0", "\u00B0"},        // degrees whatever the units
        {Kind::Angle, I, F, 1, -kPi / 4, "-45.0", "\u00B0"},
        {Kind::Temperature, I, C, 1, 20.0, "20.0", "C"},          // follows the temperature setting only
        {Kind::Temperature, M, F, 1, 20.0, "68.0", "F"},          // 20 * 9/5 + 32
        {Kind::Weight, M, C, 2, 10.0, "10.00", "kg"},
        {Kind::Weight, I, C, 2, 10.0, "22.05", "lbs"},            // 10 / 0.45359237 = 22.046
        {Kind::Decibel, I, F, 1, -3.26, "-3.3", "dB"},
        {Kind::Percent, I, C, 0, 50.4, "50", "%"},
        {Kind::Milliseconds, M, C, 3, 12.5, "12.500", "ms"},
        {Kind::NoUnit, I, C, 2, -0.001, "0.00", nullptr},
    };
    for (const Case& c : cases) {
        // Set before the field is made, so it starts out in these units; switching a live field is
        // tested further down.
        setUnits(c.measurement, c.temperature);
        std::unique_ptr<LineEditPropertyImpl> field(makeField(c.kind, c.precision));
        field->setBoundValue(c.stored, false);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown(*field), QString::fromUtf8(c.text));
        EXPECT_EQ(field->getLineEditRef()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // isHidden rather than isVisible: the field is never shown in a window, so isVisible would
        // be false even for a label in use.
        EXPECT_EQ(!label(*field)->isHidden(), c.suffix != nullptr);
        if (c.suffix != nullptr) {
            EXPECT_EQ(label(*field)->text(), QString::fromUtf8(c.suffix));
        }
        // 1.234 is shown as 1.23 but read back as 1.234: the value comes from what the model set,
        // not from the rounded text.
        EXPECT_NEAR(field->boundValue().toDouble(), c.stored, 1e-12);
    }
}

TEST_F(LineEditTest, TypedNumbersAreClampedFormattedAndCommittedOnFocusLoss)
{
    struct Case
    {
        Kind kind;
        UnitSettings::MeasurementType measurement;
        UnitSettings::TemperatureType temperature;
        int precision;
        // The limits are in stored units like the committed value, while the typed text is in
        // shown units.
        double min;
        double max;
        const char* typed;
        const char* text;
        double committed; // stored units
    };
    // A number inside the limits is committed with the digits typed, not with those shown: 1.23456
    // shows 1.23. A number outside takes the limit, rounded as shown if that still lies inside,
    // else the limit itself: 5 against 1.26 at one digit shows 1.3, which is too large, so 1.26 is
    // committed.
    const Case cases[] = {
        {Kind::Distance, M, C, 2, -kMax, kMax, "1.23456", "1.23", 1.23456},
        {Kind::Angle, M, C, 1, -kPi / 2, kPi / 2, "45", "45.0", kPi / 4},
        // 48.9 C is 120.02 F, shown 120.0 and committed as (120 - 32) * 5/9.
        {Kind::Temperature, M, F, 1, -17.8, 48.9, "200", "120.0", 88.0 * 5 / 9},
        // -17.8 C is -0.04 F, shown 0.0 (never -0.0); 0 F is -160/9 C.
        {Kind::Temperature, M, F, 1, -17.8, 48.9, "-100", "0.0", -160.0 / 9},
        // 10 m is 32.8084 ft; 32.81 would be outside, so exactly 10 m is committed.
        {Kind::Distance, I, C, 2, 0.0, 10.0, "50", "32.81", 10.0},
        {Kind::Distance, M, C, 1, 0.0, 1.26, "5", "1.3", 1.26},
        {Kind::Distance, M, C, 2, -5.0, 5.0, "-7", "-5.00", -5.0},
        // The default limits, infinite in feet, never clamp.
        {Kind::Distance, I, C, 2, -kMax, kMax, "99999", "99999.00", 99999 * kMetresPerFoot},
        {Kind::Weight, I, C, 2, -kMax, kMax, "22.05", "22.05", 22.05 * kKilogramsPerPound},
        {Kind::Percent, I, C, 0, 0.0, 100.0, "100.4", "100", 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        setUnits(c.measurement, c.temperature);
        auto* field = makeField(c.kind, c.precision, c.min, c.max);
        EventRecorder recorder;
        field->setPropertyEventListener(&recorder);
        Host host(field);
        field->setBoundPropertyFocus(true);
        Host::settle();
        QTest::keyClicks(field->getLineEditRef(), c.typed);
        host.other->setFocus();
        // Leaving commits at once, without the event loop, and ValueChanged arrives before
        // FocusLost.
        EXPECT_EQ(shown(*field), c.text);
        ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
        EXPECT_EQ(recorder.reports[1].name, "Quad_P0X");
        EXPECT_NEAR(recorder.reports[1].value.toDouble(), c.committed, 1e-9);
        // Never outside the limits, not even by rounding.
        EXPECT_GE(recorder.reports[1].value.toDouble(), c.min);
        EXPECT_LE(recorder.reports[1].value.toDouble(), c.max);
    }
}

// Text that does not read as a number (empty, a lone minus sign, a decimal comma) commits
// nothing: as soon as the field commits, on leaving it or on Return (which Qt does not
// report for text its validator does not accept), it shows the value in force again, at
// full precision, and reports no value.
TEST_F(LineEditTest, UnreadableTextGivesWayToTheValueInForceAtOnceAndCommitsNothing)
{
    struct Case
    {
        const char* typed;
        bool byReturn;
    };
    for (const Case& c : {Case{"", false}, Case{"-", false}, Case{"1,5", false}, Case{"", true}, Case{"-", true},
                          Case{"1,5", true}, Case{"1e", true}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.byReturn ? " and Return" : " and leaving"));
        auto* field = makeField(Kind::Distance, 2);
        field->setBoundValue(2.345, false);
        EventRecorder recorder;
        field->setPropertyEventListener(&recorder);
        Host host(field);
        field->setBoundPropertyFocus(true);
        Host::settle();
        // The focus has selected 2.345, so Backspace empties the field. Typing alone would not do
        // for the case with no text, which sends no keys.
        QTest::keyClick(field->getLineEditRef(), Qt::Key_Backspace);
        QTest::keyClicks(field->getLineEditRef(), c.typed);
        // Ensures the validator let the characters in; otherwise the field would commit something
        // other than the case describes.
        ASSERT_EQ(shown(*field), c.typed);
        if (c.byReturn) {
            QTest::keyClick(field->getLineEditRef(), Qt::Key_Return);
            // Return gives up the focus and takes it back in a posted call, so the loop has to run
            // before the second FocusGained can arrive.
            Host::settle();
            // Committed and focused again: the value in force, offered for editing.
            EXPECT_TRUE(field->boundPropertyFocus());
            EXPECT_EQ(shown(*field), "2.345");
            EXPECT_EQ(field->getLineEditRef()->selectedText(), "2.345");
            EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::FocusLost, Event::FocusGained}));
        } else {
            host.other->setFocus();
            // Once left, the field shows its two display digits, 2.345 as 2.35, while the value it
            // holds stays 2.345.
            EXPECT_EQ(shown(*field), "2.35");
            EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::FocusLost}));
        }
        EXPECT_DOUBLE_EQ(field->boundValue().toDouble(), 2.345);
    }
}

TEST_F(LineEditTest, ModelValuesThatAreNotFiniteNumbersAreRefused)
{
    auto field = std::unique_ptr<LineEditPropertyImpl>(makeField(Kind::Distance, 2));
    field->setBoundValue(1.5, false);
    EventRecorder recorder;
    field->setPropertyEventListener(&recorder);
    LogCapture log;
    // The infinities and the NaN convert to a double but are not finite, while abc and the empty
    // QVariant do not convert, so the field has to check both.
    for (const QVariant& bad : {QVariant(std::numeric_limits<double>::infinity()), QVariant(std::nan("")),
                                QVariant(QStringLiteral("inf")), QVariant(QStringLiteral("abc")), QVariant()}) {
        field->setBoundValue(bad, true);
        EXPECT_EQ(shown(*field), "1.50");
        EXPECT_DOUBLE_EQ(field->boundValue().toDouble(), 1.5);
    }
    // Finite in metres, but beyond what feet can hold.
    units()->setMeasurementUnits(UnitSettings::Imperial);
    field->setBoundValue(kMax, true);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_TRUE(log.contains("Exception Property Control got an invalid property type occurred @ "
                             "'../../src/views/GridControl/LineEditPropertyImpl::onSetBoundValue()"));
}

// A unit switch changes only what the field shows: the field keeps holding the model's
// value (panels read fields back when another one is edited); only what the user is
// typing is converted as shown.
TEST_F(LineEditTest, UnitSwitchesConvertTheHeldNumberAndKeepTheModelsValue)
{
    auto field = std::unique_ptr<LineEditPropertyImpl>(makeField(Kind::Distance, 2));
    EventRecorder recorder;
    field->setPropertyEventListener(&recorder);
    field->setBoundValue(1.234, false);
    units()->setMeasurementUnits(UnitSettings::Imperial);
    EXPECT_EQ(shown(*field), "4.05"); // 1.234 / 0.3048 = 4.0486
    EXPECT_EQ(label(*field)->text(), "ft");
    // Compared exactly: the held value must not be computed back from the shown text, as 4.05 ft
    // would give 1.23444 m.
    EXPECT_EQ(field->boundValue().toDouble(), 1.234);
    units()->setMeasurementUnits(UnitSettings::Metric);
    EXPECT_EQ(shown(*field), "1.23");
    EXPECT_EQ(field->boundValue().toDouble(), 1.234);
    // Temperature fields follow only the temperature setting.
    auto temperature = std::unique_ptr<LineEditPropertyImpl>(makeField(Kind::Temperature, 1));
    temperature->setBoundValue(100.0, false);
    units()->setMeasurementUnits(UnitSettings::Imperial);
    EXPECT_EQ(shown(*temperature), "100.0");
    units()->setTemperatureUnits(UnitSettings::Fahrenheit);
    EXPECT_EQ(shown(*temperature), "212.0");
    units()->setTemperatureUnits(UnitSettings::Celsius);
    EXPECT_EQ(temperature->boundValue().toDouble(), 100.0);
    EXPECT_TRUE(recorder.reports.empty());

    // Typed and not yet committed: the text is what is converted.
    QLineEdit* edit = field->getLineEditRef();
    // This field is in no window and never got the focus that would select its text, so Ctrl+A
    // selects the old 4.05 for the 2 to replace.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "2"); // feet, as the temperature's check left the units
    units()->setMeasurementUnits(UnitSettings::Metric);
    EXPECT_EQ(shown(*field), "0.61"); // 2 * 0.3048 = 0.6096
    EXPECT_TRUE(recorder.reports.empty());
}

// Typed and committed, then the units switched there and back three times: the value in
// force stays what was typed, to the last bit (15 m is 49.2126 ft, and 49.2126... ft back
// is 14.999999999999998 m); only the text follows the units. In the other units, a focus
// that comes and goes without typing leaves it as well: the six digits offered for
// editing (49.2126 ft, 15.00000048 m) are not read back.
TEST_F(LineEditTest, UnitSwitchesAndFocusWithoutTypingKeepTheValueInForceBitForBit)
{
    struct Case
    {
        Kind kind;
        const char* typed;
        double value;
        const char* metric;
        const char* imperial;
    };
    const Case cases[] = {
        {Kind::Distance, "15", 15.0, "15.0", "49.2"},        // 15 / 0.3048 = 49.2126
        {Kind::Distance, "-0.7", -0.7, "-0.7", "-2.3"},      // -0.7 / 0.3048 = -2.2966
        {Kind::Weight, "10", 10.0, "10.0", "22.0"},          // 10 / 0.45359237 = 22.046
        {Kind::Temperature, "21.3", 21.3, "21.3", "70.3"},   // 21.3 * 9/5 + 32 = 70.34
    };
    // Switches both settings together, so that one loop serves lengths, weights and temperatures.
    const auto other = [](bool imperial) {
        auto* settings = AppSettings::Instance()->GetUnitSettings();
        settings->setMeasurementUnits(imperial ? UnitSettings::Imperial : UnitSettings::Metric);
        settings->setTemperatureUnits(imperial ? UnitSettings::Fahrenheit : UnitSettings::Celsius);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        other(false);
        FocusedField focused(makeField(c.kind, 1));
        LineEditPropertyImpl* field = focused.field;
        const EventRecorder& recorder = focused.recorder;
        QTest::keyClicks(field->getLineEditRef(), c.typed);
        focused.host.other->setFocus();
        ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
        // EXPECT_EQ and ASSERT_EQ on doubles ask for equal values here, since a tolerance would
        // hide a last-bit change such as 14.999999999999998 for 15.
        ASSERT_EQ(recorder.reports[1].value.toDouble(), c.value);
        // Three rounds also catch a change that appears only when conversions are repeated.
        for (int round = 0; round < 3; ++round) {
            other(true);
            EXPECT_EQ(shown(*field), c.imperial);
            EXPECT_EQ(field->boundValue().toDouble(), c.value);
            other(false);
            EXPECT_EQ(shown(*field), c.metric);
            EXPECT_EQ(field->boundValue().toDouble(), c.value);
        }
        other(true);
        field->setBoundPropertyFocus(true);
        Host::settle();
        focused.host.other->setFocus();
        EXPECT_EQ(shown(*field), c.imperial);
        EXPECT_EQ(field->boundValue().toDouble(), c.value);
        other(false);
        EXPECT_EQ(field->boundValue().toDouble(), c.value);
        EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost,
                                                        Event::FocusGained, Event::FocusLost}));
    }
}

TEST_F(LineEditTest, FocusInOffersSixSignificantDigitsAndOnlyEditsCommit)
{
    struct Case
    {
        double kept;
        const char* offered;
    };
    // The offered texts lose digits: 1e-7 reads 0 and 1234567 reads 1.23457e+06, which is 1234570.
    // Committing them on a mere visit would change the kept values, hence no ValueChanged below.
    for (const Case& c : {Case{1.23456, "1.23456"}, Case{1e-7, "0"}, Case{1234567.0, "1.23457e+06"}}) {
        SCOPED_TRACE(c.offered);
        auto* field = makeField(Kind::NoUnit, 2);
        field->setBoundValue(c.kept, false);
        EventRecorder recorder;
        field->setPropertyEventListener(&recorder);
        Host host(field);
        field->setBoundPropertyFocus(true);
        Host::settle();
        EXPECT_EQ(shown(*field), c.offered);
        EXPECT_EQ(field->getLineEditRef()->selectedText(), c.offered);
        host.other->setFocus();
        EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::FocusLost}));
    }
}

TEST_F(LineEditTest, ModelUpdateWhileFocusedShowsTheEditingFormAndEndsTheEdit)
{
    auto* field = makeField(Kind::Distance, 2);
    EventRecorder recorder;
    field->setPropertyEventListener(&recorder);
    Host host(field);
    field->setBoundPropertyFocus(true);
    Host::settle();
    // Leaves an uncommitted edit for the model update to override.
    QTest::keyClicks(field->getLineEditRef(), "9");
    field->setBoundValue(1.234567891, false);
    // While focused the field shows six significant digits instead of its two decimals, so
    // 1.234567891 appears as 1.23457.
    EXPECT_EQ(shown(*field), "1.23457");
    host.other->setFocus();
    // The update has replaced the typed 9, so leaving finds no edit of the user's and reports no
    // value.
    EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::FocusLost}));
}

TEST_F(LineEditTest, ReturnCommitsAndKeepsTheFieldFocused)
{
    auto* numeric = makeField(Kind::Distance, 2);
    EventRecorder recorder;
    numeric->setPropertyEventListener(&recorder);
    Host host(numeric);
    numeric->setBoundPropertyFocus(true);
    Host::settle();
    QTest::keyClicks(numeric->getLineEditRef(), "3");
    QTest::keyClick(numeric->getLineEditRef(), Qt::Key_Return);
    Host::settle();
    // The commit ends one focus cycle and the posted refocus starts the next, so FocusGained
    // closes the list.
    EXPECT_EQ(recorder.kinds(),
              (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost, Event::FocusGained}));
    EXPECT_DOUBLE_EQ(recorder.reports[1].value.toDouble(), 3.0);
    EXPECT_TRUE(numeric->boundPropertyFocus());
    EXPECT_EQ(numeric->getLineEditRef()->selectedText(), "3");

    // A text field reports at once, and again when the edited text loses focus.
    auto* text = new LineEditPropertyImpl(QStringLiteral("Entity_Name"));
    text->setUnitType(Kind::Text);
    EventRecorder textRecorder;
    text->setPropertyEventListener(&textRecorder);
    // A second active window takes the focus from the numeric field, whose recorder may then get a
    // FocusLost; its checks have to come before this.
    Host textHost(text);
    text->setBoundPropertyFocus(true);
    QTest::keyClicks(text->getLineEditRef(), "Stage");
    QTest::keyClick(text->getLineEditRef(), Qt::Key_Return);
    // Return on a text field keeps the focus, so there is no focus cycle as with a number.
    EXPECT_EQ(textRecorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged}));
    EXPECT_EQ(textRecorder.reports[1].value, QVariant(QStringLiteral("Stage")));
    textHost.other->setFocus();
    EXPECT_EQ(textRecorder.kinds(),
              (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::ValueChanged, Event::FocusLost}));
    EXPECT_EQ(text->getLineEditRef()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(text->getLineEditRef()->validator(), nullptr);
    EXPECT_TRUE(text->findChild<QLabel*>()->isHidden());
}

// Return pressed twice before the event loop turns (a held key's repeats, keys typed by
// a tool) commits once: one report of the value, one focus cycle, and the field focused
// again with its number selected; so does Return on text that does not read as a number.
TEST_F(LineEditTest, ReturnPressedTwiceBeforeTheLoopTurnsCommitsOnce)
{
    struct Case
    {
        const char* typed;
        std::vector<Event> reported;
        const char* offered;
    };
    const Case cases[] = {
        {"1.23456", {Event::FocusGained, Event::ValueChanged, Event::FocusLost, Event::FocusGained}, "1.23456"},
        {"-", {Event::FocusGained, Event::FocusLost, Event::FocusGained}, "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* field = makeField(Kind::Distance, 2);
        field->setBoundValue(2.5, false);
        FocusedField focused(field);
        QLineEdit* edit = field->getLineEditRef();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Nothing runs between the two presses: the refocus posted by the first is still waiting
        // when the second arrives, and the second must not start a commit of its own.
        QTest::keyClick(edit, Qt::Key_Return);
        Host::settle();
        EXPECT_EQ(focused.recorder.kinds(), c.reported);
        EXPECT_TRUE(field->boundPropertyFocus());
        EXPECT_EQ(edit->selectedText(), c.offered);
        // For the lone minus sign this is the 2.5 set before, as nothing was committed.
        EXPECT_EQ(field->boundValue().toDouble(), QString(c.offered).toDouble());
    }
}

TEST_F(LineEditTest, DisablingWithClearCommitsFirstThenEmptiesAndRefusesFocus)
{
    auto* field = makeField(Kind::Distance, 2);
    EventRecorder recorder;
    field->setPropertyEventListener(&recorder);
    Host host(field);
    field->setBoundPropertyFocus(true);
    Host::settle();
    QTest::keyClicks(field->getLineEditRef(), "7");
    // The order inside this call matters: the typed 7 is committed and the focus given up before
    // the text is emptied. Clearing first would lose the 7.
    field->setBoundPropertyEnabled(false, true);
    EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
    EXPECT_DOUBLE_EQ(recorder.reports[1].value.toDouble(), 7.0);
    EXPECT_EQ(shown(*field), "");
    // A disabled field ignores the request, so the count stays at the three events recorded above.
    field->setBoundPropertyFocus(true);
    EXPECT_FALSE(field->boundPropertyFocus());
    EXPECT_EQ(recorder.reports.size(), 3u);
}

TEST_F(LineEditTest, TestToolTypingReplacesTheTextAndCommitsOnlyOnFocusLoss)
{
    auto* field = makeField(Kind::Distance, 2);
    field->setBoundValue(3.0, false);
    EventRecorder recorder;
    field->setPropertyEventListener(&recorder);
    Host host(field);
    field->setBoundPropertyFocus(true);
    Host::settle();
    // Set by property name, as a tool would do through Qt's meta-object system. The text replaces
    // the old 3 and counts as an edit, so leaving the field commits 12.5.
    field->setProperty("squish_display_value", QStringLiteral("12.5"));
    EXPECT_EQ(field->property("squish_display_value"), QVariant(QStringLiteral("12.5")));
    EXPECT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained}));
    host.other->setFocus();
    ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
    EXPECT_DOUBLE_EQ(recorder.reports[1].value.toDouble(), 12.5);

    LogCapture log;
    // A double is refused even though QVariant could turn it into text; the field keeps showing
    // 12.50.
    field->setProperty("squish_display_value", 4.0);
    EXPECT_EQ(shown(*field), "12.50");
    EXPECT_TRUE(log.contains("QVariant is not of type String expected by API."));
}

TEST_F(LineEditTest, BadConfigurationIsRefused)
{
    LogCapture log;
    auto field = std::unique_ptr<LineEditPropertyImpl>(makeField(Kind::Distance, 2, 0.0, 10.0));
    // Equal limits are refused too: the range is 0 to 10, so a minimum of 10 or a maximum of 0
    // would leave no width.
    EXPECT_THROW(field->setMin(10.0), std::logic_error);
    EXPECT_THROW(field->setMax(0.0), std::logic_error);
    EXPECT_THROW(field->setDisplayPrecision(-1), std::logic_error);
    EXPECT_THROW(field->setMaxLength(0), std::logic_error);
    // A refused setter must leave the old setting in place.
    EXPECT_EQ(field->min(), 0.0);
    EXPECT_EQ(field->max(), 10.0);
    EXPECT_EQ(field->displayPrecision(), 2);
    EXPECT_EQ(field->maxLength(), 32);
    // The braces matter: with parentheses the line would declare a function taking a
    // QString-returning function, construct nothing and throw nothing.
    EXPECT_THROW({ LineEditPropertyImpl unnamed{QString()}; }, std::exception);
    EXPECT_TRUE(log.contains("Expected string variable was empty"));
    EXPECT_TRUE(log.contains("LineEditPropertyImpl::LineEditPropertyImpl()"));
}
