#pragma once

#include "src/export/EaseSample.h"
#include "src/export/floatN.h"

#include <string>
#include <vector>

namespace orvale {

// One filter of a filter set: its name, label and kind, bypass, gain and delay, and
// its response as frequency samples with the time-domain length and sample rate.
class EaseFilter
{
public:
    static constexpr unsigned kLevel = 8;

    std::string name;
    std::string label;
    std::string kind;
    bool bypass = false;
    floatN gain;
    floatN delay;
    std::vector<EaseSample> samples;
    floatN timeSamples{0.0f, 0};
    floatN sampleRate;

    // The "Filter" line, the filter's settings one level deeper, then the samples.
    std::string text() const;
};

} // namespace orvale
