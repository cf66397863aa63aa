#include "src/data/Project/ProjectSettings.h"

#include "acoustics/math/MathUtil.h"

#include <array>

namespace orvale {

namespace {

constexpr int kViewCount = 4;
constexpr int kTabCount = 2;

bool IsValidView(ProjectSettings::View view)
{
    return view >= 0 && view < kViewCount;
}

bool IsValidTab(ProjectSettings::Tab tab)
{
    return tab >= 0 && tab < kTabCount;
}

} // namespace

struct ProjectSettings::Impl
{
    QString version;
    QString venue;
    QString designer;
    QString notes;
    bool airAbsorptionEnabled = DEFAULT_AIRLOSS;
    double temperature = DEFAULT_TEMPERATURE;
    double humidity = DEFAULT_HUMIDITY;
    std::array<double, kViewCount> viewZoom{60.0, 60.0, 60.0, 60.0};
    std::array<math::Vector3T<double>, kViewCount> viewCameraTranslation{};
    std::array<bool, kTabCount> zoomIsPaired{true, true};
    bool splAutocalculate = false;
    bool splVisible = true;
    SplTypes::Mode splOctaveMode = SplTypes::VocalBands;
    double splFrequencyCenter = 1000.0;
    double splLowValue = 80.0;
    double splHighValue = 112.0;
    bool splAutoAdjustRange = true;
    bool splRelative = true;
    double splResolution = SplTypes::defaultResolution();
    bool throwLinesVisible = true;
    bool clearing = false;
    double earHeight = DEFAULT_EAR_HEIGHT;
};

ProjectSettings::ProjectSettings()
    : m_impl(std::make_unique<Impl>())
{
}

ProjectSettings::~ProjectSettings() = default;

QString ProjectSettings::version() const
{
    return m_impl->version;
}

void ProjectSettings::setVersion(const QString& version)
{
    if (version == m_impl->version)
        return;
    m_impl->version = version;
    emit settingsChanged();
}

QString ProjectSettings::venue() const
{
    return m_impl->venue;
}

void ProjectSettings::setVenue(const QString& venue)
{
    if (venue == m_impl->venue)
        return;
    m_impl->venue = venue;
    emit settingsChanged();
}

QString ProjectSettings::designer() const
{
    return m_impl->designer;
}

void ProjectSettings::setDesigner(const QString& designer)
{
    if (designer == m_impl->designer)
        return;
    m_impl->designer = designer;
    emit settingsChanged();
}

QString ProjectSettings::notes() const
{
    return m_impl->notes;
}

void ProjectSettings::setNotes(const QString& notes)
{
    if (notes == m_impl->notes)
        return;
    m_impl->notes = QString(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    emit settingsChanged();
}

bool ProjectSettings::airAbsorptionEnabled() const
{
    return m_impl->airAbsorptionEnabled;
}

void ProjectSettings::setAirAbsorptionEnabled(bool enabled)
{
    if (enabled == m_impl->airAbsorptionEnabled)
        return;
    m_impl->airAbsorptionEnabled = enabled;
    emit airAbsorptionEnabledChanged();
    emit settingsChanged();
}

double ProjectSettings::temperature() const
{
    return m_impl->temperature;
}

void ProjectSettings::setTemperature(double celsius)
{
    if (math::IsEqual(celsius, m_impl->temperature))
        return;
    m_impl->temperature = celsius;
    emit temperatureChanged();
    emit settingsChanged();
}

double ProjectSettings::humidity() const
{
    return m_impl->humidity;
}

void ProjectSettings::setHumidity(double percent)
{
    if (math::IsEqual(percent, m_impl->humidity))
        return;
    m_impl->humidity = percent;
    emit humidityChanged();
    emit settingsChanged();
}

double ProjectSettings::viewZoom(View view) const
{
    return IsValidView(view) ? m_impl->viewZoom[view] : 0.0;
}

void ProjectSettings::setViewZoom(View view, double zoom)
{
    if (!IsValidView(view) || m_impl->clearing || math::IsEqual(zoom, m_impl->viewZoom[view]))
        return;
    m_impl->viewZoom[view] = zoom;
    emit settingsChanged();
}

math::Vector3T<double> ProjectSettings::viewCameraTranslation(View view) const
{
    return IsValidView(view) ? m_impl->viewCameraTranslation[view] : math::Vector3T<double>();
}

void ProjectSettings::setViewCameraTranslation(View view, const math::Vector3T<double>& translation)
{
    if (!IsValidView(view) || m_impl->clearing)
        return;
    const math::Vector3T<double>& stored = m_impl->viewCameraTranslation[view];
    if (math::IsEqual(translation.x, stored.x) && math::IsEqual(translation.y, stored.y)
        && math::IsEqual(translation.z, stored.z))
        return;
    m_impl->viewCameraTranslation[view] = translation;
    emit settingsChanged();
}

bool ProjectSettings::zoomIsPaired(Tab tab) const
{
    return IsValidTab(tab) && m_impl->zoomIsPaired[tab];
}

void ProjectSettings::setZoomIsPaired(Tab tab, bool paired)
{
    if (!IsValidTab(tab) || m_impl->clearing || paired == m_impl->zoomIsPaired[tab])
        return;
    m_impl->zoomIsPaired[tab] = paired;
    emit zoomIsPairedChanged(tab);
    emit settingsChanged();
}

bool ProjectSettings::splAutocalculate() const
{
    return m_impl->splAutocalculate;
}

void ProjectSettings::setSplAutocalculate(bool on)
{
    if (on == m_impl->splAutocalculate)
        return;
    m_impl->splAutocalculate = on;
    emit settingsChanged();
}

bool ProjectSettings::splVisible() const
{
    return m_impl->splVisible;
}

void ProjectSettings::setSplVisible(bool visible)
{
    if (visible == m_impl->splVisible)
        return;
    m_impl->splVisible = visible;
    emit settingsChanged();
}

SplTypes::Mode ProjectSettings::splOctaveMode() const
{
    return m_impl->splOctaveMode;
}

void ProjectSettings::setSplOctaveMode(SplTypes::Mode mode)
{
    m_impl->splOctaveMode = mode;
}

double ProjectSettings::splFrequencyCenter() const
{
    return m_impl->splFrequencyCenter;
}

void ProjectSettings::setSplFrequencyCenter(double hz)
{
    m_impl->splFrequencyCenter = hz;
}

double ProjectSettings::splLowValue() const
{
    return m_impl->splLowValue;
}

void ProjectSettings::setSplLowValue(double db)
{
    m_impl->splLowValue = db;
}

double ProjectSettings::splHighValue() const
{
    return m_impl->splHighValue;
}

void ProjectSettings::setSplHighValue(double db)
{
    m_impl->splHighValue = db;
}

bool ProjectSettings::splAutoAdjustRange() const
{
    return m_impl->splAutoAdjustRange;
}

void ProjectSettings::setSplAutoAdjustRange(bool on)
{
    m_impl->splAutoAdjustRange = on;
}

bool ProjectSettings::splRelative() const
{
    return m_impl->splRelative;
}

void ProjectSettings::setSplRelative(bool on)
{
    m_impl->splRelative = on;
}

double ProjectSettings::splResolution() const
{
    return m_impl->splResolution;
}

void ProjectSettings::setSplResolution(double metres)
{
    m_impl->splResolution = metres;
}

bool ProjectSettings::throwLinesVisible() const
{
    return m_impl->throwLinesVisible;
}

void ProjectSettings::setThrowLinesVisible(bool visible)
{
    if (visible == m_impl->throwLinesVisible)
        return;
    m_impl->throwLinesVisible = visible;
    emit throwLinesChanged();
    emit settingsChanged();
}

double ProjectSettings::earHeight() const
{
    return m_impl->earHeight;
}

void ProjectSettings::setEarHeight(double metres)
{
    // Exact comparison: a NaN on either side counts as a change.
    if (metres == m_impl->earHeight)
        return;
    m_impl->earHeight = metres;
    emit settingsChanged();
}

void ProjectSettings::clear()
{
    // The mark stays set while the listeners answer the signals below, so that
    // storing their current zoom and camera cannot overwrite the defaults.
    struct ClearingMark
    {
        explicit ClearingMark(Impl& impl)
            : impl(impl)
        {
            impl.clearing = true;
        }
        ~ClearingMark() { impl.clearing = false; }
        Impl& impl;
    };

    *m_impl = Impl();
    ClearingMark mark(*m_impl);
    emit throwLinesChanged();
    emit zoomIsPairedChanged(VenueTab);
    emit zoomIsPairedChanged(SpeakerTab);
    emit settingsChanged();
}

} // namespace orvale
