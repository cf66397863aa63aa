#pragma once

#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/OctaveBand.h"

#include <string>
#include <vector>

namespace orvale::acoustics {

/// Description of one analysis bandwidth: its name, its exact and nominal centre
/// frequencies (Hz, ascending, same length), one label per band made from the nominal
/// centres (one range label for the single-band bandwidths) and the bands themselves.
class CoverageMapFreqs
{
public:
    CoverageMapFreqs() = default;
    virtual ~CoverageMapFreqs() = default;
    CoverageMapFreqs(const CoverageMapFreqs&) = default;
    CoverageMapFreqs& operator=(const CoverageMapFreqs&) = default;
    CoverageMapFreqs(CoverageMapFreqs&&) = default;
    CoverageMapFreqs& operator=(CoverageMapFreqs&&) = default;

    Bandwidth bandwidth = Bandwidth::Broadband;
    std::string name;
    std::vector<double> centers;
    std::vector<double> nominalCenters;
    std::vector<std::string> labels;
    std::vector<OctaveBand> bands;
};

} // namespace orvale::acoustics
