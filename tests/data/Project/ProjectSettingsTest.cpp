/*
 * Drives the project settings object through its setters and checks the values it stores and the
 * Qt signals it emits. A SignalLog subscribed to a ProjectSettings notes each signal as it
 * arrives, so a test changes some values, takes the noted names and compares them with the
 * expected sequence. Taking empties the log, which makes each comparison cover only the steps
 * since the one before. ExpectDefaults holds the full set of starting values and serves the tests
 * of construction, of ignored input and of clear().
 */
#include "src/data/Project/ProjectSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace orvale;

namespace {

// Records every signal of the settings, in order, as its name (with the tab).
class SignalLog
{
public:
    // The lambdas capture this and are connected without a context object, so Qt does not cut the
    // connections when the log goes away. The log must therefore stay at its address and outlive
    // the last signal of the settings.
    explicit SignalLog(ProjectSettings& s)
    {
        QObject::connect(&s, &ProjectSettings::airAbsorptionEnabledChanged, [this] { names.push_back("air"); });
        QObject::connect(&s, &ProjectSettings::temperatureChanged, [this] { names.push_back("temperature"); });
        QObject::connect(&s, &ProjectSettings::humidityChanged, [this] { names.push_back("humidity"); });
        // The tab's number becomes part of the name, so a change of SpeakerTab reads "paired1" and
        // the two tabs can be told apart in an expected sequence.
        QObject::connect(&s, &ProjectSettings::zoomIsPairedChanged,
                         [this](ProjectSettings::Tab tab) { names.push_back("paired" + std::to_string(tab)); });
        QObject::connect(&s, &ProjectSettings::settingsChanged, [this] { names.push_back("settings"); });
        QObject::connect(&s, &ProjectSettings::throwLinesChanged, [this] { names.push_back("throw"); });
    }

    // The names recorded since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping with an empty vector hands the names out and leaves none behind for the next
        // call.
        out.swap(names);
        return out;
    }

    std::vector<std::string> names;
};

using Names = std::vector<std::string>;

// Views 0 to 3 and tabs 0 and 1 are stored. These casts give the first value past each end and one
// below zero, to reach the range checks.
const auto kView4 = static_cast<ProjectSettings::View>(4);
const auto kViewMinus1 = static_cast<ProjectSettings::View>(-1);
const auto kTab2 = static_cast<ProjectSettings::Tab>(2);

void ExpectDefaults(const ProjectSettings& s)
{
    // isNull() is stricter than isEmpty(): a QString("") would fail here, so clear() has to bring
    // back null texts and not just empty ones.
    EXPECT_TRUE(s.version().isNull());
    EXPECT_TRUE(s.venue().isNull());
    EXPECT_TRUE(s.designer().isNull());
    EXPECT_TRUE(s.notes().isNull());
    EXPECT_FALSE(s.airAbsorptionEnabled());
    EXPECT_EQ(s.temperature(), 22.0);
    EXPECT_EQ(s.humidity(), 50.0);
    for (int v = 0; v < 4; ++v) {
        const auto view = static_cast<ProjectSettings::View>(v);
        EXPECT_EQ(s.viewZoom(view), 60.0) << "view " << v;
        EXPECT_EQ(s.viewCameraTranslation(view), math::Vector3T<double>(0, 0, 0)) << "view " << v;
    }
    EXPECT_TRUE(s.zoomIsPaired(ProjectSettings::VenueTab));
    EXPECT_TRUE(s.zoomIsPaired(ProjectSettings::SpeakerTab));
    EXPECT_FALSE(s.splAutocalculate());
    EXPECT_TRUE(s.splVisible());
    EXPECT_EQ(s.splOctaveMode(), SplTypes::Mode(-2));
    EXPECT_EQ(s.splFrequencyCenter(), 1000.0);
    EXPECT_EQ(s.splLowValue(), 80.0);
    EXPECT_EQ(s.splHighValue(), 112.0);
    EXPECT_TRUE(s.splAutoAdjustRange());
    EXPECT_TRUE(s.splRelative());
    EXPECT_EQ(s.splResolution(), 1.0);
    EXPECT_TRUE(s.throwLinesVisible());
    EXPECT_EQ(s.earHeight(), 1.0);
}

} // namespace

// Getters answer an unknown view with 0.0 and an unknown tab with false. Both differ from the
// stored defaults 60.0 and true, so a read that strayed into a valid entry would show.
TEST(ProjectSettingsTest, StartsWithTheDefaults)
{
    ProjectSettings s;
    ExpectDefaults(s);
    // Outside the stored views and tabs.
    EXPECT_EQ(s.viewZoom(kView4), 0.0);
    EXPECT_EQ(s.viewZoom(kViewMinus1), 0.0);
    EXPECT_EQ(s.viewCameraTranslation(kView4), math::Vector3T<double>(0, 0, 0));
    EXPECT_FALSE(s.zoomIsPaired(kTab2));
}

TEST(ProjectSettingsTest, TextsEmitOnlyWhenTheyChange)
{
    ProjectSettings s;
    SignalLog log(s);
    s.setDesigner("Ada");
    s.setDesigner("Ada");
    s.setVenue("Hall");
    s.setVersion("2");
    // Four calls give three signals, because the second "Ada" equals the stored text. Texts have
    // no signal of their own, only settingsChanged.
    EXPECT_EQ(log.take(), (Names{"settings", "settings", "settings"}));
    EXPECT_EQ(s.designer(), "Ada");
    EXPECT_EQ(s.venue(), "Hall");
    EXPECT_EQ(s.version(), "2");
    // Texts compare as text: an empty text is no change from the null text.
    s.setDesigner(QString());
    // The null text before it already replaced "Ada" and emitted. This empty one compares equal,
    // so it is not stored either, and the designer stays null.
    s.setDesigner(QString(""));
    EXPECT_EQ(log.take(), Names{"settings"});
    EXPECT_TRUE(s.designer().isNull());
}

TEST(ProjectSettingsTest, NotesAreStoredWithUnixLineEnds)
{
    ProjectSettings s;
    SignalLog log(s);
    s.setNotes("first\r\nsecond");
    EXPECT_EQ(s.notes(), "first\nsecond");
    EXPECT_EQ(log.take(), Names{"settings"});
    // The given text is compared before conversion: the CRLF form differs again.
    s.setNotes("first\r\nsecond");
    EXPECT_EQ(log.take(), Names{"settings"});
    // This is the stored form itself, so the comparison finds no change.
    s.setNotes("first\nsecond");
    EXPECT_TRUE(log.take().empty());
}

TEST(ProjectSettingsTest, AirModelComparesTolerantlyAndEmitsItsOwnSignalFirst)
{
    ProjectSettings s;
    SignalLog log(s);
    s.setTemperature(22.0 + 1e-15);
    // The factor moves 50.0 by roughly 5e-14, which the comparison takes as equal. The old value
    // then stays as it was, without a drift in the last digits.
    s.setHumidity(50.0 * (1 + 1e-15));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(s.temperature(), 22.0);

    s.setTemperature(22.1);
    s.setHumidity(40.0);
    s.setAirAbsorptionEnabled(true);
    s.setAirAbsorptionEnabled(true);
    // Each accepted change gives its own signal and then settingsChanged. The repeated true adds
    // nothing, so four calls leave six names.
    EXPECT_EQ(log.take(), (Names{"temperature", "settings", "humidity", "settings", "air", "settings"}));
    EXPECT_EQ(s.temperature(), 22.1);
    EXPECT_EQ(s.humidity(), 40.0);
    EXPECT_TRUE(s.airAbsorptionEnabled());
}

TEST(ProjectSettingsTest, ViewsAndTabsOutsideTheirRangeAreIgnored)
{
    ProjectSettings s;
    SignalLog log(s);
    s.setViewZoom(kView4, 10.0);
    s.setViewZoom(kViewMinus1, 10.0);
    s.setViewCameraTranslation(kView4, {1, 2, 3});
    s.setZoomIsPaired(kTab2, false);
    s.setViewZoom(ProjectSettings::SpeakerSideView, 60.0 * (1 + 1e-15));
    // 1e-16 against a stored 0 must count as equal. A purely relative tolerance would not do that,
    // since any difference from zero is large in relation to zero.
    s.setViewCameraTranslation(ProjectSettings::VenuePlanView, {1e-16, 0, 0});
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(s.viewZoom(kView4), 0.0);
    // Checking the full defaults shows that the ignored indexes did not write into a neighbouring
    // view or tab.
    ExpectDefaults(s);

    s.setViewZoom(ProjectSettings::SpeakerSideView, 12.5);
    s.setViewCameraTranslation(ProjectSettings::VenueSideView, {0, 0, 2});
    s.setZoomIsPaired(ProjectSettings::SpeakerTab, false);
    // Zoom and camera report only settingsChanged; pairing announces its tab first.
    EXPECT_EQ(log.take(), (Names{"settings", "settings", "paired1", "settings"}));
    EXPECT_EQ(s.viewZoom(ProjectSettings::SpeakerSideView), 12.5);
    EXPECT_EQ(s.viewZoom(ProjectSettings::SpeakerPlanView), 60.0);
    EXPECT_EQ(s.viewCameraTranslation(ProjectSettings::VenueSideView), math::Vector3T<double>(0, 0, 2));
    EXPECT_FALSE(s.zoomIsPaired(ProjectSettings::SpeakerTab));
    EXPECT_TRUE(s.zoomIsPaired(ProjectSettings::VenueTab));
}

// The octave mode, frequency, range and resolution setters store their value silently. Visibility,
// autocalculation and throw lines do emit settingsChanged, as the second half shows.
TEST(ProjectSettingsTest, SplDisplayValuesChangeWithoutMarkingTheProject)
{
    ProjectSettings s;
    SignalLog log(s);
    s.setSplOctaveMode(SplTypes::ThirdOctave);
    s.setSplFrequencyCenter(630.0);
    s.setSplLowValue(70.0);
    s.setSplHighValue(100.0);
    s.setSplAutoAdjustRange(false);
    s.setSplRelative(false);
    s.setSplResolution(2.0);
    // The resolution was set to 2.0 just before, so the check below can tell a refusal from a fall
    // back to the default 1.0.
    s.setSplResolution(0.75); // not one of the offered steps: refused
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(s.splOctaveMode(), SplTypes::ThirdOctave);
    EXPECT_EQ(s.splFrequencyCenter(), 630.0);
    EXPECT_EQ(s.splLowValue(), 70.0);
    EXPECT_EQ(s.splHighValue(), 100.0);
    EXPECT_FALSE(s.splAutoAdjustRange());
    EXPECT_FALSE(s.splRelative());
    EXPECT_EQ(s.splResolution(), 2.0);

    s.setSplVisible(false);
    s.setSplAutocalculate(true);
    s.setSplAutocalculate(true);
    s.setThrowLinesVisible(false);
    EXPECT_EQ(log.take(), (Names{"settings", "settings", "throw", "settings"}));
}

TEST(ProjectSettingsTest, EarHeightComparesExactly)
{
    ProjectSettings s;
    SignalLog log(s);
    s.setEarHeight(1.0);
    EXPECT_TRUE(log.take().empty());
    // Doubles near 1.0 lie about 2.2e-16 apart, so this is a different number by a few steps. The
    // tolerant comparison used for zoom and humidity would have dropped it.
    s.setEarHeight(1.0 + 1e-15);
    EXPECT_EQ(log.take(), Names{"settings"});
    // What a project file could not give back is refused.
    s.setEarHeight(std::nan(""));
    s.setEarHeight(-0.01);
    s.setEarHeight(100.5);
    // A refused height leaves the earlier one in place and stays silent. NaN needs a check of its
    // own, because it compares unequal to everything and would pass an exact comparison as a
    // change.
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(s.earHeight(), 1.0 + 1e-15);
}

TEST(ProjectSettingsTest, ClearRestoresTheDefaultsAgainstListenersThatStoreViews)
{
    ProjectSettings s;
    // Every value that ExpectDefaults looks at, apart from venue and version, is moved off its
    // default first, so that one forgotten by clear() would show.
    s.setDesigner("Ada");
    s.setNotes("n");
    s.setAirAbsorptionEnabled(true);
    s.setTemperature(30.0);
    s.setHumidity(10.0);
    s.setViewZoom(ProjectSettings::VenuePlanView, 5.0);
    s.setViewCameraTranslation(ProjectSettings::SpeakerPlanView, {1, 2, 3});
    s.setZoomIsPaired(ProjectSettings::VenueTab, false);
    s.setSplAutocalculate(true);
    s.setSplVisible(false);
    s.setSplOctaveMode(SplTypes::Octave);
    s.setSplFrequencyCenter(250.0);
    s.setSplLowValue(1.0);
    s.setSplHighValue(2.0);
    s.setSplAutoAdjustRange(false);
    s.setSplRelative(false);
    s.setSplResolution(2.0);
    s.setThrowLinesVisible(false);
    s.setEarHeight(1.6);

    // A view adapter answers every pairing signal by storing its own zoom, camera and pairing.
    QObject::connect(&s, &ProjectSettings::zoomIsPairedChanged, [&s](ProjectSettings::Tab) {
        // These stores arrive while clear() is still running and must have no effect. Otherwise
        // the old values would return after being reset, and the pairing change would emit the
        // signal again from inside its own listener.
        s.setViewZoom(ProjectSettings::VenuePlanView, 5.0);
        s.setViewCameraTranslation(ProjectSettings::SpeakerPlanView, {1, 2, 3});
        s.setZoomIsPaired(ProjectSettings::VenueTab, false);
    });
    // Qt calls direct connections in the order they were made, so the listener above runs before
    // the log. A store that took effect would leave its "settings" ahead of "paired0".
    SignalLog log(s);
    s.clear();
    // The whole reset ends in a single settingsChanged. Temperature, humidity and air absorption
    // go back without their own signals, so their listeners have to rely on that last one.
    EXPECT_EQ(log.take(), (Names{"throw", "paired0", "paired1", "settings"}));
    ExpectDefaults(s);

    // The mark is gone afterwards.
    s.setViewZoom(ProjectSettings::VenuePlanView, 7.0);
    // Setting a zoom emits no pairing signal, so the listener, which would store 5.0, is not
    // woken.
    EXPECT_EQ(s.viewZoom(ProjectSettings::VenuePlanView), 7.0);
}
