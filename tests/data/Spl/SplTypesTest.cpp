/*
 * Checks the conversions behind the SPL settings: band modes, frequency labels and grid
 * resolutions, each between display text and value. The mode decides which frequency labels exist,
 * so the frequency tests pass a mode with every call and expect an unknown mode to give an empty
 * list, an empty text or 0. Resolutions are checked between text, enumerator and spacing in
 * metres. The tests share no state, and bad input is expected to give a fallback value, not an
 * exception.
 */
#include "src/data/Spl/SplTypes.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvale;

namespace {
// Builds modes from plain integers so that the tables below can also pass numbers that name no
// mode, such as 0, 6 and 12.
SplTypes::Mode mode(int value)
{
    return static_cast<SplTypes::Mode>(value);
}
} // namespace

TEST(SplTypesTest, ModeTextsBothWays)
{
    EXPECT_EQ(SplTypes::modeToString(mode(1)), "Octave");
    EXPECT_EQ(SplTypes::modeToString(mode(3)), "1/3 Octave");
    EXPECT_EQ(SplTypes::modeToString(mode(-1)), "All Bands");
    EXPECT_EQ(SplTypes::modeToString(mode(-2)), "Vocal Bands");
    // Unknown modes give the empty text rather than raising.
    EXPECT_EQ(SplTypes::modeToString(mode(0)), "");
    EXPECT_EQ(SplTypes::modeToString(mode(6)), "");

    // Mode texts are matched without regard to case, and an unmatched text gives 0, which
    // modeToString turns into the empty text.
    EXPECT_EQ(SplTypes::modeFromString("1/3 octave"), 3);
    EXPECT_EQ(SplTypes::modeFromString("VOCAL BANDS"), -2);
    EXPECT_EQ(SplTypes::modeFromString("All Bands"), -1);
    EXPECT_EQ(SplTypes::modeFromString("Octave"), 1);
    EXPECT_EQ(SplTypes::modeFromString("third"), 0);
    EXPECT_EQ(SplTypes::modeFromString(""), 0);

    EXPECT_EQ(SplTypes::modeComboOptions(), (QStringList{"Octave", "1/3 Octave", "All Bands", "Vocal Bands"}));
    for (const QString& text : SplTypes::modeComboOptions())
        EXPECT_EQ(SplTypes::modeToString(SplTypes::modeFromString(text)), text);

    // value() returns a value-initialised Mode when the variant holds another type, so this checks
    // that the enum itself survives the trip.
    const QVariant carried = QVariant::fromValue(SplTypes::VocalBands);
    EXPECT_EQ(carried.value<SplTypes::Mode>(), SplTypes::VocalBands);
}

TEST(SplTypesTest, FrequencyListsFollowTheBandTable)
{
    const QStringList third = SplTypes::frequencyComboOptions(mode(3));
    const QStringList expectedThird = {"31.5 Hz", "40 Hz",    "50 Hz",    "63 Hz",    "80 Hz",   "100 Hz",
                                       "125 Hz",  "160 Hz",   "200 Hz",   "250 Hz",   "315 Hz",  "400 Hz",
                                       "500 Hz",  "630 Hz",   "800 Hz",   "1 kHz",    "1.25 kHz", "1.6 kHz",
                                       "2 kHz",   "2.5 kHz",  "3.15 kHz", "4 kHz",    "5 kHz",   "6.3 kHz",
                                       "8 kHz",   "10 kHz",   "12.5 kHz", "16 kHz"};
    EXPECT_EQ(third, expectedThird);
    EXPECT_EQ(SplTypes::frequencyComboOptions(mode(1)),
              (QStringList{"31.5 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "16 kHz"}));
    // A combined mode offers a single entry, whose label spans its lowest to its highest band.
    EXPECT_EQ(SplTypes::frequencyComboOptions(mode(-2)), QStringList{"1 kHz - 4 kHz"});
    EXPECT_EQ(SplTypes::frequencyComboOptions(mode(-1)), QStringList{"31.5 Hz - 16 kHz"});
    EXPECT_TRUE(SplTypes::frequencyComboOptions(mode(0)).isEmpty());
    EXPECT_TRUE(SplTypes::frequencyComboOptions(mode(6)).isEmpty());
}

// Labels must match an entry of the given mode exactly: a different case or a leading blank gives
// 0, and so does a label that belongs to another mode. A combined mode yields the midpoint of its
// limits, for example (31.5 + 16000) / 2 = 8015.75.
TEST(SplTypesTest, LabelsConvertToNominalCentres)
{
    struct Case { int mode; const char* label; double hz; };
    const Case cases[] = {
        {1, "1 kHz", 1000.0},       {1, "1 KHZ", 0.0},     {1, "31.5 Hz", 31.5},   {1, "16 kHz", 16000.0},
        {3, "3.15 kHz", 3150.0},    {3, "630 Hz", 630.0},  {3, "1.25 kHz", 1250.0}, {3, " 1 kHz", 0.0},
        {-2, "1 kHz - 4 kHz", 2500.0}, {-1, "31.5 Hz - 16 kHz", 8015.75}, {-2, "1 kHz", 0.0},
        {0, "1 kHz", 0.0},          {6, "1 kHz", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplTypes::frequencyToDoubleHz(mode(c.mode), c.label), c.hz) << c.mode << " " << c.label;
}

// The nearest centre wins, and on a tie the lower one: 94 Hz lies 31 from both 63 and 125 and
// shows 63 Hz, while 94.5 lies 31.5 and 30.5 away and shows 125 Hz. The distance must also stay
// below the mode's largest centre. In octave mode 31999 is 15999 from 16000 and still shows, but
// 32000 is exactly 16000 away and does not; for all bands, 0 Hz is 8015.75 from the only centre
// and shows nothing.
TEST(SplTypesTest, FrequenciesShowTheNearestBand)
{
    struct Case { int mode; double hz; const char* label; };
    const Case cases[] = {
        {3, 1000.0, "1 kHz"},   {3, 700.0, "630 Hz"},    {3, 900.0, "800 Hz"}, // tie 800/1000 -> lower
        {3, 10.0, "31.5 Hz"},   {3, 30000.0, "16 kHz"},  {3, 31.5, "31.5 Hz"},
        // Nothing shows when every centre is at least the largest centre away.
        {1, 31999.0, "16 kHz"}, {1, 32000.0, ""},        {1, 94.0, "63 Hz"},   {1, 94.5, "125 Hz"},
        {-2, 1000.0, "1 kHz - 4 kHz"}, {-2, 2500.0, "1 kHz - 4 kHz"}, {-2, 5000.5, ""},
        {-1, 8015.75, "31.5 Hz - 16 kHz"}, {-1, 1.0, "31.5 Hz - 16 kHz"}, {-1, 0.0, ""},
        {0, 1000.0, ""},        {12, 1000.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplTypes::frequencyToString(mode(c.mode), c.hz).toStdString(), c.label) << c.mode << " " << c.hz;

    // Neither value has a finite distance to a centre, so no band can be the nearest.
    EXPECT_EQ(SplTypes::frequencyToString(mode(3), std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(SplTypes::frequencyToString(mode(3), std::numeric_limits<double>::infinity()), "");

    // Every label maps to its centre and back.
    for (int m : {1, 3, -2, -1})
        for (const QString& label : SplTypes::frequencyComboOptions(mode(m)))
            EXPECT_EQ(SplTypes::frequencyToString(mode(m), SplTypes::frequencyToDoubleHz(mode(m), label)), label);
}

TEST(SplTypesTest, ResolutionTextsAndSpacings)
{
    EXPECT_EQ(SplTypes::resolutionComboOptions(), (QStringList{"High", "Medium", "Low"}));

    struct Case { const char* text; int resolution; double metres; };
    const Case cases[] = {{"High", 0, 0.5}, {"medium", 1, 1.0}, {"LOW", 2, 2.0}};
    for (const Case& c : cases)
    {
        const SplTypes::Resolution r = SplTypes::resolutionFromString(c.text);
        EXPECT_EQ(r, c.resolution) << c.text;
        EXPECT_EQ(SplTypes::resolutionToDouble(r), c.metres);
        EXPECT_EQ(SplTypes::resolutionFromDouble(c.metres), r);
        EXPECT_TRUE(SplTypes::isValidResolution(c.metres));
    }
    EXPECT_EQ(SplTypes::resolutionToString(SplTypes::High), "High");
    EXPECT_EQ(SplTypes::resolutionToString(SplTypes::Low), "Low");

    // The value 3 marks an unknown resolution. Spacings are compared exactly, so even 1.0 + 1e-12,
    // which is a different double from 1.0, is not recognised.
    EXPECT_EQ(SplTypes::resolutionFromString("Ultra"), 3);
    EXPECT_EQ(SplTypes::resolutionFromDouble(0.75), 3);
    EXPECT_EQ(SplTypes::resolutionFromDouble(1.0 + 1e-12), 3);
    // Out-of-range resolutions fall back differently by direction: the text becomes Medium, but
    // the spacing of 3 is 0.0, which isValidResolution rejects.
    EXPECT_EQ(SplTypes::resolutionToString(static_cast<SplTypes::Resolution>(3)), "Medium");
    EXPECT_EQ(SplTypes::resolutionToString(static_cast<SplTypes::Resolution>(-1)), "Medium");
    EXPECT_EQ(SplTypes::resolutionToDouble(static_cast<SplTypes::Resolution>(3)), 0.0);
    EXPECT_EQ(SplTypes::defaultResolution(), 1.0);
    EXPECT_TRUE(SplTypes::isValidResolution(1.0));
    EXPECT_FALSE(SplTypes::isValidResolution(1.5));
    EXPECT_FALSE(SplTypes::isValidResolution(0.0));
    EXPECT_FALSE(SplTypes::isValidResolution(std::nan("")));
}
