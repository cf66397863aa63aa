/*
 * Holds a project's settings in memory, with a validity check for the numbers and a clean-up for
 * the texts before they are stored. The setters share one pattern: refuse or filter the argument,
 * store it in the private Impl, then, in many of them, emit signals. Where a setter has a signal
 * of its own, that one goes out before the general settingsChanged. The static checks and
 * storableText need no instance, so other code can test a value by the same rules before handing
 * it over. A reset replaces the whole Impl with defaults and uses a flag in it to hold off view
 * and pairing changes while listeners react.
 */
#include "src/data/Project/ProjectSettings.h"

#include "acoustics/math/MathUtil.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace orvale {

namespace {

// Sizes the per-view arrays and bounds their index. The zoom defaults in Impl are listed one by
// one, so raising this count alone would leave the added views with a zoom of 0.0 instead of
// DEFAULT_ZOOM.
constexpr int kViewCount = 4;
constexpr int kTabCount = 2;

// An enum variable can hold a number that is no enumerator, for example after a cast, so both ends
// are tested before the value indexes an array. With four views, 3 passes while 4 and -1 do not.
bool IsValidView(ProjectSettings::View view)
{
    return view >= 0 && view < kViewCount;
}

bool IsValidTab(ProjectSettings::Tab tab)
{
    return tab >= 0 && tab < kTabCount;
}

// Both bounds are accepted. NaN and the infinities fail whatever the bounds are.
bool InRange(double value, double lowest, double highest)
{
    return std::isfinite(value) && value >= lowest && value <= highest;
}

// Logs a refused value; true when the value was refused.
bool Refused(bool valid, const char* setting, const QString& value)
{
    // Both placeholders are filled by a single arg call, so a value that itself contains text like
    // %1 is not substituted a second time.
    if (!valid)
        DuskwingLogger::instance()->log(
            LogLevel::Warning, QStringLiteral("Project setting %1 refused the value %2").arg(QLatin1String(setting), value));
    return !valid;
}

// Passes a refused number on to the text overload, which does the logging. The number is formatted
// only when the check failed, with as many digits as are needed to read back the same double.
bool Refused(bool valid, const char* setting, double value)
{
    return !valid && Refused(false, setting, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// The storable form of a text setter's argument; logs when characters were dropped.
QString Storable(const char* setting, const QString& text)
{
    QString storable = ProjectSettings::storableText(text);
    if (storable.size() != text.size())
        DuskwingLogger::instance()->log(
            LogLevel::Warning, QStringLiteral("Project setting %1 dropped %2 characters a project file cannot hold")
                                   .arg(QLatin1String(setting))
                                   .arg(text.size() - storable.size()));
    return storable;
}

} // namespace

// The member initialisers are the project defaults: construction uses them, and clear() gets them
// back by assigning a fresh Impl. A setting added here is therefore reset without further code.
struct ProjectSettings::Impl
{
    QString version;
    QString venue;
    QString designer;
    QString notes;
    bool airAbsorptionEnabled = DEFAULT_AIRLOSS;
    double temperature = DEFAULT_TEMPERATURE;
    double humidity = DEFAULT_HUMIDITY;
    std::array<double, kViewCount> viewZoom{DEFAULT_ZOOM, DEFAULT_ZOOM, DEFAULT_ZOOM, DEFAULT_ZOOM};
    std::array<math::Vector3T<double>, kViewCount> viewCameraTranslation{};
    std::array<bool, kTabCount> zoomIsPaired{true, true};
    bool splAutocalculate = false;
    bool splVisible = true;
    SplTypes::Mode splOctaveMode = SplTypes::VocalBands;
    double splFrequencyCenter = DEFAULT_SPL_FREQUENCY_CENTER;
    double splLowValue = DEFAULT_SPL_LOW_VALUE;
    double splHighValue = DEFAULT_SPL_HIGH_VALUE;
    bool splAutoAdjustRange = true;
    bool splRelative = true;
    double splResolution = SplTypes::defaultResolution();
    bool throwLinesVisible = true;
    // True only while clear() is emitting its signals; the zoom, camera and pairing setters ignore
    // calls during that time.
    bool clearing = false;
    double earHeight = DEFAULT_EAR_HEIGHT;
};

ProjectSettings::ProjectSettings()
    : m_impl(std::make_unique<Impl>())
{
}

ProjectSettings::~ProjectSettings() = default;

bool ProjectSettings::isValidTemperature(double celsius)
{
    return InRange(celsius, MIN_TEMPERATURE, MAX_TEMPERATURE);
}

bool ProjectSettings::isValidHumidity(double percent)
{
    return InRange(percent, MIN_HUMIDITY, MAX_HUMIDITY);
}

// Only finiteness is required, so zero and negative zooms pass.
bool ProjectSettings::isValidZoom(double zoom)
{
    return std::isfinite(zoom);
}

bool ProjectSettings::isValidCameraTranslation(const math::Vector3T<double>& translation)
{
    return std::isfinite(translation.x) && std::isfinite(translation.y) && std::isfinite(translation.z);
}

// Takes an int so that a raw number can be checked before it is converted to the enum. The modes
// are compared one by one, so a newly added mode is refused until it is listed here.
bool ProjectSettings::isValidOctaveMode(int mode)
{
    return mode == SplTypes::Octave || mode == SplTypes::ThirdOctave || mode == SplTypes::AllBands
           || mode == SplTypes::VocalBands;
}

// The upper limit is read from the last third-octave option, so it follows that list when the list
// changes. back() needs the list to have at least one entry.
double ProjectSettings::highestSplFrequencyCenter()
{
    const QStringList bands = SplTypes::frequencyComboOptions(SplTypes::ThirdOctave);
    return SplTypes::frequencyToDoubleHz(SplTypes::ThirdOctave, bands.back());
}

// The limits are the same whatever octave mode is set, and a frequency between two band centres is
// accepted.
bool ProjectSettings::isValidSplFrequencyCenter(double hz)
{
    return InRange(hz, MIN_SPL_FREQUENCY_CENTER, highestSplFrequencyCenter());
}

bool ProjectSettings::isValidSplLevel(double db)
{
    return InRange(db, MIN_SPL_LEVEL, MAX_SPL_LEVEL);
}

bool ProjectSettings::isValidEarHeight(double metres)
{
    return InRange(metres, MIN_EAR_HEIGHT, MAX_EAR_HEIGHT);
}

// Keeps tab, line feed, carriage return and the characters from 0x20 up, except unpaired
// surrogates, 0xFFFE and 0xFFFF. For example, "A", 0x01, "B" becomes "AB". Blanks around other
// text stay, so " A " is unchanged, while three spaces alone give an empty string.
QString ProjectSettings::storableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i)
    {
        const QChar c = text.at(i);
        // A character above 0xFFFF takes two QChars, and each half alone would fail the surrogate
        // test below. U+1F600 is 0xD83D followed by 0xDE00: both are copied here and the index
        // moves past the second. A high half at the end of the text has no partner and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        // A carriage return is kept: the file holds it as a character reference, which
        // the reader gives back as it was (a raw one would come back as a line feed).
        const ushort u = c.unicode();
        const bool allowed = (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) && !c.isSurrogate() && u != 0xFFFE &&
                             u != 0xFFFF;
        if (allowed)
            out.append(c);
    }
    // The reader drops a text that is blank through and through.
    if (out.trimmed().isEmpty())
        out.clear();
    return out;
}

QString ProjectSettings::version() const
{
    return m_impl->version;
}

void ProjectSettings::setVersion(const QString& version)
{
    // The comparison uses the filtered text, so passing "Hall" plus a control character while
    // "Hall" is stored logs the dropped character but emits nothing.
    const QString storable = Storable("version", version);
    if (storable == m_impl->version)
        return;
    m_impl->version = storable;
    emit settingsChanged();
}

QString ProjectSettings::venue() const
{
    return m_impl->venue;
}

void ProjectSettings::setVenue(const QString& venue)
{
    const QString storable = Storable("venue", venue);
    if (storable == m_impl->venue)
        return;
    m_impl->venue = storable;
    emit settingsChanged();
}

QString ProjectSettings::designer() const
{
    return m_impl->designer;
}

void ProjectSettings::setDesigner(const QString& designer)
{
    const QString storable = Storable("designer", designer);
    if (storable == m_impl->designer)
        return;
    m_impl->designer = storable;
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
    // Windows line ends are folded first, in a copy because replace works in place: "a\r\nb" is
    // stored as "a\nb". The folded carriage returns are thus not counted as dropped characters in
    // the log, and a carriage return standing alone is kept.
    m_impl->notes = Storable("notes", QString(notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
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
    // Refusal is tested first, so NaN never reaches the comparison. A value IsEqual takes as
    // unchanged leaves the stored number alone and emits nothing.
    if (Refused(isValidTemperature(celsius), "temperature", celsius) || math::IsEqual(celsius, m_impl->temperature))
        return;
    // Stored before the signals go out, so a listener that reads the temperature back gets the new
    // value.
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
    if (Refused(isValidHumidity(percent), "humidity", percent) || math::IsEqual(percent, m_impl->humidity))
        return;
    m_impl->humidity = percent;
    emit humidityChanged();
    emit settingsChanged();
}

// An invalid view reads as 0.0 rather than indexing outside the array.
double ProjectSettings::viewZoom(View view) const
{
    return IsValidView(view) ? m_impl->viewZoom[view] : 0.0;
}

void ProjectSettings::setViewZoom(View view, double zoom)
{
    // The order matters: the view is checked before it is used as an index, and a call during
    // clear() returns before Refused can log anything.
    if (!IsValidView(view) || m_impl->clearing || Refused(isValidZoom(zoom), "view zoom", zoom)
        || math::IsEqual(zoom, m_impl->viewZoom[view]))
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
    if (!isValidCameraTranslation(translation))
    {
        // Called only for its log entry; the result is known to be true.
        Refused(false, "view camera translation",
                QStringLiteral("(%1,%2,%3)").arg(translation.x).arg(translation.y).arg(translation.z));
        return;
    }
    const math::Vector3T<double>& stored = m_impl->viewCameraTranslation[view];
    if (math::IsEqual(translation.x, stored.x) && math::IsEqual(translation.y, stored.y)
        && math::IsEqual(translation.z, stored.z))
        return;
    m_impl->viewCameraTranslation[view] = translation;
    emit settingsChanged();
}

// An invalid tab reads as not paired.
bool ProjectSettings::zoomIsPaired(Tab tab) const
{
    return IsValidTab(tab) && m_impl->zoomIsPaired[tab];
}

void ProjectSettings::setZoomIsPaired(Tab tab, bool paired)
{
    // The tab is validated first because the last test indexes the array with it.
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

// Stores the mode without emitting a signal, as do the frequency centre, level, range, relative
// and resolution setters below. Code that depends on these values cannot rely on settingsChanged
// to learn of a new one.
void ProjectSettings::setSplOctaveMode(SplTypes::Mode mode)
{
    if (!isValidOctaveMode(mode))
    {
        Refused(false, "SPL octave mode", QString::number(static_cast<int>(mode)));
        return;
    }
    m_impl->splOctaveMode = mode;
}

double ProjectSettings::splFrequencyCenter() const
{
    return m_impl->splFrequencyCenter;
}

void ProjectSettings::setSplFrequencyCenter(double hz)
{
    if (Refused(isValidSplFrequencyCenter(hz), "SPL frequency centre", hz))
        return;
    m_impl->splFrequencyCenter = hz;
}

double ProjectSettings::splLowValue() const
{
    return m_impl->splLowValue;
}

// Checks the level only against the allowed range, not against the high value, so the two can be
// set in either order.
void ProjectSettings::setSplLowValue(double db)
{
    if (Refused(isValidSplLevel(db), "SPL low value", db))
        return;
    m_impl->splLowValue = db;
}

double ProjectSettings::splHighValue() const
{
    return m_impl->splHighValue;
}

void ProjectSettings::setSplHighValue(double db)
{
    if (Refused(isValidSplLevel(db), "SPL high value", db))
        return;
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
    if (Refused(SplTypes::isValidResolution(metres), "SPL resolution", metres))
        return;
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
    // Compared exactly, without the IsEqual used for temperature and humidity, so even the
    // smallest change is stored and announced.
    if (Refused(isValidEarHeight(metres), "ear height", metres) || metres == m_impl->earHeight)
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
        // Running in a destructor, the flag is lowered on every way out of clear(), including an
        // exception thrown by a listener.
        ~ClearingMark() { impl.clearing = false; }
        Impl& impl;
    };

    *m_impl = Impl();
    // Must come after the assignment above, which would otherwise set the flag back to false. The
    // assignment replaces the contents of Impl, not the object, so the reference held by the mark
    // stays valid.
    ClearingMark mark(*m_impl);
    emit throwLinesChanged();
    emit zoomIsPairedChanged(VenueTab);
    emit zoomIsPairedChanged(SpeakerTab);
    emit settingsChanged();
}

} // namespace orvale
