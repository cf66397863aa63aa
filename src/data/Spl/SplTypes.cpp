/*
 * Converts SPL modes, frequencies and resolutions to and from display texts and builds the option
 * lists. Mode and resolution texts come from two local tables; frequency labels and centres come
 * from the acoustics band table, looked up by mode, so a frequency label has meaning only together
 * with its mode. Failed lookups give a sentinel, an empty text or 0, except that an unknown
 * resolution gets the text of Medium.
 */
#include "src/data/Spl/SplTypes.h"

#include "acoustics/core/FrequencyBands.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvale {

namespace {

// Returns the same static map on each call, which lets callers compare a find result from one call
// with end() from another.
const std::map<SplTypes::Mode, QString>& modeTexts()
{
    static const std::map<SplTypes::Mode, QString> table = {
        {SplTypes::Octave, QStringLiteral("Octave")},
        {SplTypes::ThirdOctave, QStringLiteral("1/3 Octave")},
        {SplTypes::AllBands, QStringLiteral("All Bands")},
        {SplTypes::VocalBands, QStringLiteral("Vocal Bands")},
    };
    return table;
}

const std::map<SplTypes::Resolution, QString>& resolutionTexts()
{
    static const std::map<SplTypes::Resolution, QString> table = {
        {SplTypes::High, QStringLiteral("High")},
        {SplTypes::Medium, QStringLiteral("Medium")},
        {SplTypes::Low, QStringLiteral("Low")},
    };
    return table;
}

// The band table entry of a mode, or null.
const acoustics::CoverageMapFreqs* bandsOf(SplTypes::Mode mode)
{
    const auto& table = acoustics::getBandTable();
    // The cast uses the mode's number as the key, so Mode and Bandwidth must keep equal numbers
    // for the same bands.
    const auto it = table.find(static_cast<acoustics::Bandwidth>(mode));
    return it != table.end() ? &it->second : nullptr;
}

QString labelText(const acoustics::CoverageMapFreqs& entry, size_t index)
{
    // The index can come from the list of centres, so it is checked against the labels separately.
    return index < entry.labels.size() ? QString::fromStdString(entry.labels[index]) : QString();
}

} // namespace

QString SplTypes::modeToString(Mode mode)
{
    const auto it = modeTexts().find(mode);
    return it != modeTexts().end() ? it->second : QString();
}

SplTypes::Mode SplTypes::modeFromString(const QString& text)
{
    for (const auto& entry : modeTexts())
    {
        if (entry.second.compare(text, Qt::CaseInsensitive) == 0)
            return entry.first;
    }
    return NoMode;
}

QStringList SplTypes::modeComboOptions()
{
    return {modeToString(Octave), modeToString(ThirdOctave), modeToString(AllBands), modeToString(VocalBands)};
}

QStringList SplTypes::frequencyComboOptions(Mode mode)
{
    QStringList options;
    if (const auto* entry = bandsOf(mode))
    {
        for (const std::string& label : entry->labels)
            options << QString::fromStdString(label);
    }
    return options;
}

double SplTypes::frequencyToDoubleHz(Mode mode, const QString& label)
{
    const auto* entry = bandsOf(mode);
    if (entry == nullptr)
        return 0.0;
    // Labels and centres are paired by index; the shorter length keeps both reads in bounds.
    const size_t count = std::min(entry->labels.size(), entry->nominalCenters.size());
    for (size_t i = 0; i < count; ++i)
    {
        // This match is exact, including case, unlike the mode and resolution texts.
        if (QString::fromStdString(entry->labels[i]) == label)
            return entry->nominalCenters[i];
    }
    return 0.0;
}

QString SplTypes::frequencyToString(Mode mode, double hz)
{
    const auto* entry = bandsOf(mode);
    if (entry == nullptr)
        return QString();
    const std::vector<double>& centres = entry->nominalCenters;

    double largest = 0.0;
    for (size_t i = 0; i < centres.size(); ++i)
    {
        // A listed centre returns its own label at once; the nearest-centre search serves other
        // values.
        if (centres[i] == hz)
            return labelText(*entry, i);
        largest = std::max(largest, centres[i]);
    }

    // Starting from the largest centre also sets a limit: a centre counts only if it is nearer
    // than that. With centres 500, 1000 and 2000, 1400 picks 1000, while 4500 is at least 2500
    // away from each and gives an empty text.
    double best = largest;
    size_t candidate = centres.size();
    for (size_t i = 0; i < centres.size(); ++i)
    {
        const double distance = std::fabs(centres[i] - hz);
        // The strict comparison keeps the earlier centre on a tie.
        if (distance < best)
        {
            best = distance;
            candidate = i;
        }
    }
    return candidate < centres.size() ? labelText(*entry, candidate) : QString();
}

QStringList SplTypes::resolutionComboOptions()
{
    return {resolutionToString(High), resolutionToString(Medium), resolutionToString(Low)};
}

SplTypes::Resolution SplTypes::resolutionFromString(const QString& text)
{
    for (const auto& entry : resolutionTexts())
    {
        if (entry.second.compare(text, Qt::CaseInsensitive) == 0)
            return entry.first;
    }
    return InvalidResolution;
}

QString SplTypes::resolutionToString(Resolution resolution)
{
    const auto it = resolutionTexts().find(resolution);
    // The fallback does not survive a round trip: InvalidResolution becomes "Medium", which reads
    // back as Medium.
    return it != resolutionTexts().end() ? it->second : resolutionTexts().at(Medium);
}

SplTypes::Resolution SplTypes::resolutionFromDouble(double metres)
{
    // Exact comparison works because 0.5, 1 and 2 have exact binary forms; a value such as 0.99 is
    // not rounded to a neighbour but reported as invalid.
    if (metres == 0.5)
        return High;
    if (metres == 1.0)
        return Medium;
    if (metres == 2.0)
        return Low;
    return InvalidResolution;
}

double SplTypes::resolutionToDouble(Resolution resolution)
{
    switch (resolution)
    {
    case High: return 0.5;
    case Medium: return 1.0;
    case Low: return 2.0;
    // Passing this 0 to resolutionFromDouble gives InvalidResolution again.
    default: return 0.0;
    }
}

double SplTypes::defaultResolution()
{
    // Equals the spacing of Medium and must stay one of the three accepted values to pass
    // isValidResolution.
    return 1.0;
}

bool SplTypes::isValidResolution(double metres)
{
    return resolutionFromDouble(metres) != InvalidResolution;
}

} // namespace orvale
