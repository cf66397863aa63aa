#pragma once

#include <cstdint>

namespace orvale::acoustics {

/// Magnitude response of a beam's array EQ: a digital two-zero, two-pole shelving
/// response described by a gain in dB, a corner frequency in Hz and a tilt (0 to 10),
/// evaluated at the given frequencies for the sample rate fs.
///
/// Writes one linear magnitude per frequency into out and returns true. With normalise
/// set the response equals 10^(-gain/20) at half the sample rate, otherwise 1 there.
/// An EQ gain of exactly 0 or a corner frequency at or below 0 means "no EQ": every
/// output is 1.0.
///
/// Returns false and leaves out untouched when an array is null, count is 0, the tilt
/// lies outside 0 to 10, the gain or corner frequency is not finite, or the sample rate
/// is not a positive finite number. Stateless; callable from any thread.
bool arrayEqResponse(const double* freqs, double* out, std::uint64_t count, bool normalise,
                     double gainDb, double eqFreq, double tilt, double sampleRate);

} // namespace orvale::acoustics
