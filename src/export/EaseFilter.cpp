/*
 * Turns one filter into lines at three depths: its own at level 8, its settings at level 9 and its
 * samples, which indent themselves, at level 10.
 */
#include "src/export/EaseFilter.h"

#include "src/export/EaseLine.h"

namespace orvale {

std::string EaseFilter::text() const
{
    std::string out = EaseLine("Filter", {EaseLine::textValue(name), EaseLine::textValue(label)}).text(kLevel);
    const unsigned inner = kLevel + 1;
    out += EaseLine("Kind of Filter", {EaseLine::textValue(kind)}).text(inner);
    out += EaseLine("Bypass", {EaseLine::flagValue(bypass)}).text(inner);
    out += EaseLine("Gain", {EaseLine::value(gain)}).text(inner);
    out += EaseLine("Delay", {EaseLine::value(delay)}).text(inner);
    // The count is the vector's size, so it cannot disagree with the sample lines added by the
    // loop below.
    out += EaseLine("Frequency Samples", {EaseLine::countValue(samples.size())}).text(inner);
    out += EaseLine("Time Samples", {EaseLine::value(timeSamples)}).text(inner);
    out += EaseLine("Sample Rate", {EaseLine::value(sampleRate)}).text(inner);
    for (const EaseSample& sample : samples)
        out += sample.text();
    return out;
}

} // namespace orvale
