#pragma once

#include "acoustics/math/Vector3T.h"
#include "src/data/Spl/SplTypes.h"

#include <QObject>
#include <QString>

#include <memory>

namespace orvale {

// The settings of one project: its descriptive texts, the air model, how each 3D
// view was last zoomed and panned, zoom pairing per editing tab, the SPL map display,
// throw lines and the default ear height. A change that marks the project modified
// emits settingsChanged; the SPL display setters (other than visibility and
// automatic calculation) emit nothing. UI thread only.
class ProjectSettings : public QObject
{
    Q_OBJECT

public:
    // The stored views: plan and side view of the venue tab, then of the
    // speakers/analysis tab.
    enum View : int
    {
        VenuePlanView = 0,
        VenueSideView = 1,
        SpeakerPlanView = 2,
        SpeakerSideView = 3
    };
    Q_ENUM(View)

    // The editing tabs.
    enum Tab : int
    {
        VenueTab = 0,
        SpeakerTab = 1
    };
    Q_ENUM(Tab)

    // The settings of a new project.
    static constexpr bool DEFAULT_AIRLOSS = false;
    static constexpr double DEFAULT_TEMPERATURE = 22.0; // degrees Celsius
    static constexpr double DEFAULT_HUMIDITY = 50.0;    // percent
    static constexpr double DEFAULT_EAR_HEIGHT = 1.0;   // metres

    // The ranges the project panels edit; a project file may hold nothing else.
    static constexpr double MIN_TEMPERATURE = -17.8; // degrees Celsius
    static constexpr double MAX_TEMPERATURE = 48.9;
    static constexpr double MIN_HUMIDITY = 0.0; // percent
    static constexpr double MAX_HUMIDITY = 100.0;
    static constexpr double MIN_EAR_HEIGHT = 0.0; // metres
    static constexpr double MAX_EAR_HEIGHT = 100.0;
    static constexpr double MIN_SPL_LEVEL = 36.0; // dB
    static constexpr double MAX_SPL_LEVEL = 132.0;
    static constexpr double DEFAULT_ZOOM = 60.0;
    static constexpr double DEFAULT_SPL_FREQUENCY_CENTER = 1000.0; // Hz
    // The lowest centre frequency the SPL map takes (the highest is its highest band).
    static constexpr double MIN_SPL_FREQUENCY_CENTER = 5.0; // Hz
    static constexpr double DEFAULT_SPL_LOW_VALUE = 80.0;          // dB
    static constexpr double DEFAULT_SPL_HIGH_VALUE = 112.0;        // dB

    // What a setting may hold: the setters refuse anything else (the stored value
    // stays, the refusal is logged) and the project reader takes nothing else, so
    // that every project the model holds can be saved and opened again unchanged.
    // Numbers: finite and inside the ranges above; the SPL centre frequency lies
    // between MIN_SPL_FREQUENCY_CENTER and the highest band the SPL map offers; the
    // SPL resolution is one of the grid
    // steps; the octave mode one of the four modes. Texts: no character that an XML
    // file cannot carry (see storableText).
    static bool isValidTemperature(double celsius);
    static bool isValidHumidity(double percent);
    static bool isValidZoom(double zoom);
    static bool isValidCameraTranslation(const math::Vector3T<double>& translation);
    static bool isValidOctaveMode(int mode);
    static bool isValidSplFrequencyCenter(double hz);
    static bool isValidSplLevel(double db);
    static bool isValidEarHeight(double metres);
    // The highest centre frequency the SPL map offers (Hz).
    static double highestSplFrequencyCenter();
    // The text without the characters an XML file cannot carry (control characters
    // other than tab, line feed and carriage return, unpaired surrogates, U+FFFE and
    // U+FFFF); a text blank through and through (which the reader drops) becomes
    // empty. The text setters store this form and log what they dropped.
    static QString storableText(const QString& text);

    ProjectSettings();
    ~ProjectSettings() override;

    ProjectSettings(const ProjectSettings&) = delete;
    ProjectSettings& operator=(const ProjectSettings&) = delete;

    QString version() const;
    void setVersion(const QString& version);
    QString venue() const;
    void setVenue(const QString& venue);
    QString designer() const;
    void setDesigner(const QString& designer);
    QString notes() const;
    // Stores the text with every "\r\n" turned into "\n" when the given text differs
    // from the stored one.
    void setNotes(const QString& notes);
    // The four texts are stored in their storable form (see storableText).

    bool airAbsorptionEnabled() const;
    void setAirAbsorptionEnabled(bool enabled);
    // Degrees Celsius.
    double temperature() const;
    void setTemperature(double celsius);
    // Percent relative humidity.
    double humidity() const;
    void setHumidity(double percent);

    // A view outside 0..3 reads as zoom 0 and camera (0, 0, 0) and is not stored;
    // nothing is stored while clear runs.
    double viewZoom(View view) const;
    void setViewZoom(View view, double zoom);
    math::Vector3T<double> viewCameraTranslation(View view) const;
    void setViewCameraTranslation(View view, const math::Vector3T<double>& translation);
    // A tab outside 0..1 reads as false and is not stored; nothing is stored while
    // clear runs.
    bool zoomIsPaired(Tab tab) const;
    void setZoomIsPaired(Tab tab, bool paired);

    bool splAutocalculate() const;
    void setSplAutocalculate(bool on);
    bool splVisible() const;
    void setSplVisible(bool visible);
    SplTypes::Mode splOctaveMode() const;
    void setSplOctaveMode(SplTypes::Mode mode);
    // Hz.
    double splFrequencyCenter() const;
    void setSplFrequencyCenter(double hz);
    // dB.
    double splLowValue() const;
    void setSplLowValue(double db);
    double splHighValue() const;
    void setSplHighValue(double db);
    bool splAutoAdjustRange() const;
    void setSplAutoAdjustRange(bool on);
    bool splRelative() const;
    void setSplRelative(bool on);
    // Grid step in metres: 0.5, 1 or 2.
    double splResolution() const;
    void setSplResolution(double metres);

    bool throwLinesVisible() const;
    void setThrowLinesVisible(bool visible);

    // Metres.
    double earHeight() const;
    void setEarHeight(double metres);

    // Resets every setting to its default, then emits throwLinesChanged,
    // zoomIsPairedChanged for tab 0 and tab 1, and settingsChanged.
    void clear();

signals:
    void airAbsorptionEnabledChanged();
    void temperatureChanged();
    void humidityChanged();
    void zoomIsPairedChanged(ProjectSettings::Tab tab);
    void settingsChanged();
    void throwLinesChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvale
