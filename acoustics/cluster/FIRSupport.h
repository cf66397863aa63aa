#pragma once

#include "acoustics/cluster/FIRFilter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvale::acoustics {

/// A complex value: real part, then imaginary part.
struct creal_T
{
    double re = 0.0;
    double im = 0.0;
};

/// Turns a beam's per-driver delays and gains into FIR filter spectra at 48 kHz: each
/// driver becomes a 1024-tap impulse response (an integer or half-sample delay, scaled by
/// the overall and driver gains), transformed by a 1024-point FFT and weighted bin by bin
/// by the beam's array EQ magnitude. Stateless.
class FIRSupport
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr std::size_t kFftLength = 1024;
    static constexpr std::size_t kHalfBins = kFftLength / 2 + 1;

    /// One record per driver; empty when the delay and gain vectors differ in length.
    static std::vector<FIRFilter> beamToFir(double gainDb, const std::vector<double>& delays,
                                            const std::vector<double>& gains, double eqFreq,
                                            double eqTilt, double eqGain);

    /// Hamming-windowed sinc fractional-delay filter of firsize taps centred on delta;
    /// empty (with a message on standard error) on a bad argument.
    static std::vector<double> fracdly(double firsize, double delta,
                                       std::optional<std::uint64_t> arraySize = std::nullopt);

    /// Rotates v: n < 0 right by |n| (a circular delay), n > 0 left by n (an advance).
    /// Shifts longer than the vector wrap around.
    static std::vector<double> circulate(std::vector<double> v, int n);

    /// Forward 1024-point DFT of the first 1024 samples of every input into the output
    /// of the same index (which must exist), keeping 513 bins when half is set, else 1024.
    static void FFT1024ForDrivers(const std::vector<std::vector<double>>& in,
                                  std::vector<std::vector<creal_T>>& out, bool half);
};

} // namespace orvale::acoustics
