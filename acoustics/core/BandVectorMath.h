#pragma once

#include <cstddef>

namespace orvale::acoustics::detail {

/// Element-wise functions over the short arrays of band values that collecting arrivals
/// works on, run on the widest vector unit of the processor (chosen at run time). Results
/// agree with the standard library's to a few units in the last place. Pure functions of
/// their arguments: safe on any thread.

/// out[i] = 20 log10(in[i]) for count values, every one finite and above 0 (the caller
/// checks); in and out may be the same array.
void magnitudesToDecibels(const double* in, double* out, std::size_t count);

/// values[i] *= exp(exponents[i] * scale) for count values.
void multiplyByExp(double* values, const double* exponents, double scale, std::size_t count);

} // namespace orvale::acoustics::detail
