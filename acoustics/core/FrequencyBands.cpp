/*
 * Generates fractional-octave centres and bands, formats frequencies as text and assembles both
 * into the shared band table. Centres and bands come from one grid walk with a callback, so for
 * equal arguments they match index by index. Nominal rounding happens after a centre is accepted
 * and does not affect which centres are chosen. The table builder joins these lists with labels
 * for the fractional bandwidths and makes one wide band for each of the other two.
 */
#include "acoustics/core/FrequencyBands.h"

#include <cmath>
#include <cstdio>

namespace orvale::acoustics {

namespace {

// Nominal value of an exact centre: the two leading digits rounded to the preferred
// steps (halves for odd band counts, 0.01 or 0.1 for even ones).
double nominalValue(double x, int bandsPerOctave)
{
    if (!(x > 0.0))
        return x;
    // Scales x to two digits before the point: 1258.9 gives p = 100 and m = 12.589. A 1 kHz centre
    // computed a hair too low gives p = 10 and m just under 100, which still rounds to 1000.
    const double p = std::pow(10.0, std::trunc(std::log10(x)) - 1.0);
    const double m = x / p;
    double rounded;
    if (bandsPerOctave % 2 != 0) {
        const double twice = 2.0 * m;
        const double half = 0.49999999999999994;
        // Rounds m to the nearest half: 31.62 doubles to 63.25, becomes 63 and ends as 31.5.
        rounded = std::trunc(twice >= 0.0 ? twice + half : twice - half) * 0.5;
        // The centre at 7943.3 Hz lands on 79.5, while its nominal value is 8000.
        if (rounded == 79.5)
            rounded = 80.0;
    } else if (m < 50.0) {
        rounded = std::floor(m * 100.0 + 0.5) * 0.01;
    } else {
        rounded = std::floor(m * 10.0 + 0.5) * 0.1;
    }
    return p * rounded;
}

bool validWalk(int n, double lower, double upper)
{
    // An infinite upper limit would never end the walk: the centre overflows to infinity, and
    // infinity > infinity is false.
    if (n <= 0 || !std::isfinite(lower) || !std::isfinite(upper))
        return false;
    return lower > 0.0 && lower < upper && upper >= 0.0;
}

// Walks the base-ten grid and calls take(centre) for every centre within the limits.
template <typename Take>
void walkGrid(int n, double lower, double upper, Take take)
{
    const double h = std::pow(kBaseTenOctaveRatio, 1.0 / (2.0 * n));
    for (long long g = 0;; ++g) {
        // Step 0 is the lowest centre, 1 Hz for odd counts, which reach 1 kHz at g = 10 n. Even
        // counts sit half a step higher, so n = 2 gives 841 and 1189 Hz on either side of 1 kHz.
        const double exponent = (n % 2 != 0) ? static_cast<double>(g) / n
                                             : static_cast<double>(2 * g + 1) / (2.0 * n);
        const double c = std::pow(kBaseTenOctaveRatio, exponent);
        if (c > upper)
            break;
        if (c >= lower)
            take(c);
        // h spans half a band, so the next centre is c * h * h. Once this band's upper edge passes
        // the limit, no later centre can fit.
        if (c * h > upper)
            break;
    }
}

CoverageMapFreqs singleBand(Bandwidth bw, double lower, double upper)
{
    CoverageMapFreqs entry;
    entry.bandwidth = bw;
    entry.name = bandwidthName(bw);
    // The arithmetic mean, not the geometric one: 1000 to 4000 Hz gives 2500 Hz.
    const double centre = (lower + upper) / 2.0;
    entry.centers = {centre};
    entry.nominalCenters = {centre};
    entry.labels = frequencyLabels({lower, upper}, true, true);
    entry.bands = {OctaveBand(lower, centre, upper, centre)};
    return entry;
}

CoverageMapFreqs fractionalEntry(Bandwidth bw)
{
    // The enumerator's numeric value serves as the number of bands per octave.
    const int n = static_cast<int>(bw);
    CoverageMapFreqs entry;
    entry.bandwidth = bw;
    entry.name = bandwidthName(bw);
    entry.centers = fractionalOctaveCenters(n, kBandTableLowerLimit, kBandTableUpperLimit, false);
    entry.nominalCenters = fractionalOctaveCenters(n, kBandTableLowerLimit, kBandTableUpperLimit, true);
    for (double f : entry.nominalCenters)
        entry.labels.push_back(frequencyLabel(f, true));
    entry.bands = fractionalOctaveBands(n, kBandTableLowerLimit, kBandTableUpperLimit);
    return entry;
}

std::unordered_map<Bandwidth, CoverageMapFreqs> buildBandTable()
{
    std::unordered_map<Bandwidth, CoverageMapFreqs> table;
    // Bandwidths not listed here get no entry, so look them up with find and check the result.
    for (Bandwidth bw : {Bandwidth::Octave, Bandwidth::ThirdOctave, Bandwidth::VocalBands, Bandwidth::AllBands}) {
        switch (bw) {
        case Bandwidth::VocalBands:
            table.emplace(bw, singleBand(bw, 1000.0, 4000.0));
            break;
        case Bandwidth::AllBands:
            table.emplace(bw, singleBand(bw, kBandTableLowerLimit, kBandTableUpperLimit));
            break;
        default:
            table.emplace(bw, fractionalEntry(bw));
            break;
        }
    }
    return table;
}

} // namespace

std::vector<double> fractionalOctaveCenters(int bandsPerOctave, double lower, double upper, bool nominal)
{
    std::vector<double> result;
    if (!validWalk(bandsPerOctave, lower, upper))
        return result;
    walkGrid(bandsPerOctave, lower, upper, [&](double c) {
        result.push_back(nominal ? nominalValue(c, bandsPerOctave) : c);
    });
    return result;
}

std::vector<OctaveBand> fractionalOctaveBands(int bandsPerOctave, double lower, double upper)
{
    std::vector<OctaveBand> result;
    if (!validWalk(bandsPerOctave, lower, upper))
        return result;
    // Half a band down and up, so one band's upper edge meets the next one's lower edge, apart
    // from rounding.
    const double down = std::pow(kBaseTenOctaveRatio, -1.0 / (2.0 * bandsPerOctave));
    const double up = std::pow(kBaseTenOctaveRatio, 1.0 / (2.0 * bandsPerOctave));
    walkGrid(bandsPerOctave, lower, upper, [&](double c) {
        result.emplace_back(c * down, c, c * up, nominalValue(c, bandsPerOctave));
    });
    return result;
}

std::string frequencyLabel(double frequency, bool withUnit)
{
    if (!(frequency > 0.0) || !std::isfinite(frequency))
        return {};
    const bool kilo = !(frequency < 1000.0);
    const double number = kilo ? frequency * 0.001 : frequency;
    const double fraction = number - std::floor(number);
    int digits = 0;
    if (fraction != 0.0) {
        // The fraction in tenths, rounded to thousandths of the number: 31.5 gives 5 and one
        // decimal, 1.25 gives 2.5 and needs two.
        const double tenths = std::floor(fraction * 1000.0 + 0.5) * 0.01;
        digits = (tenths != std::floor(tenths)) ? 2 : 1;
    }
    char buffer[400]; // enough for any finite double in fixed notation
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, number);
    std::string label(buffer);
    if (withUnit)
        label += kilo ? " kHz" : " Hz";
    return label;
}

std::vector<std::string> frequencyLabels(const std::vector<double>& frequencies, bool withUnit, bool range)
{
    std::vector<std::string> labels;
    // With any other number of frequencies, range is ignored and each gets its own label.
    if (range && frequencies.size() == 2) {
        labels.push_back(frequencyLabel(frequencies[0], withUnit) + " - " + frequencyLabel(frequencies[1], withUnit));
        return labels;
    }
    labels.reserve(frequencies.size());
    for (double f : frequencies)
        labels.push_back(frequencyLabel(f, withUnit));
    return labels;
}

const std::unordered_map<Bandwidth, CoverageMapFreqs>& getBandTable()
{
    static const std::unordered_map<Bandwidth, CoverageMapFreqs> table = buildBandTable();
    return table;
}

} // namespace orvale::acoustics
