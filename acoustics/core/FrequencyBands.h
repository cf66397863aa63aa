#pragma once

#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/CoverageMapFreqs.h"
#include "acoustics/core/OctaveBand.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace orvale::acoustics {

/// Limits of the band table in Hz.
constexpr double kBandTableLowerLimit = 31.5;
constexpr double kBandTableUpperLimit = 16000.0;

/// The octave ratio of the base-ten grid, 10^(3/10).
constexpr double kBaseTenOctaveRatio = 1.9952623149688795;

/// Centre frequencies of fractional-octave bands with bandsPerOctave bands per octave on
/// the base-ten grid (IEC 61260) between the limits, ascending. Odd counts put a centre
/// on 1 kHz, even counts straddle it. The last band may reach above the upper limit.
/// With nominal set, each centre is replaced by its nominal (rounded) value.
/// Empty for bandsPerOctave <= 0, lower <= 0, lower >= upper, or non-finite limits.
std::vector<double> fractionalOctaveCenters(int bandsPerOctave, double lower, double upper, bool nominal);

/// The bands of the same walk: edges at the centre times 10^(+-3/(20 N)).
std::vector<OctaveBand> fractionalOctaveBands(int bandsPerOctave, double lower, double upper);

/// Text form of a frequency: "31.5 Hz", "1 kHz", "1.25 kHz", "8.02 kHz" (with unit),
/// "16" for 16 kHz without unit; empty for a value <= 0.
std::string frequencyLabel(double frequency, bool withUnit);

/// One label per frequency; with range set and exactly two frequencies, the single
/// label "<first> - <second>".
std::vector<std::string> frequencyLabels(const std::vector<double>& frequencies, bool withUnit, bool range);

/// The process-wide band table: entries for Octave, ThirdOctave, VocalBands and AllBands,
/// built once on first use (thread-safe) and never changed.
const std::unordered_map<Bandwidth, CoverageMapFreqs>& getBandTable();

} // namespace orvale::acoustics
