/*
 * Builds one filter spectrum per driver from delays and gains. beamToFir picks a whole-sample or
 * half-sample prototype, shifts it with circulate, scales it, sends all impulses through
 * FFT1024ForDrivers and multiplies each bin by the array EQ. The half-sample prototype comes from
 * fracdly. The transform reads its cosine and sine factors from tables built on first use and not
 * changed afterwards.
 */
#include "acoustics/cluster/FIRSupport.h"

#include "acoustics/beams/ArrayEqResponse.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvale::acoustics {

namespace {

constexpr std::size_t kN = FIRSupport::kFftLength;

// cos(2πk/N) and −sin(2πk/N) for k = 0 … N/2, built once.
const std::vector<double>& cosTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(FIRSupport::kHalfBins);
        for (std::size_t k = 0; k < t.size(); ++k)
            t[k] = std::cos(2.0 * math::kPi * double(k) / double(kN));
        return t;
    }();
    return table;
}

const std::vector<double>& sinTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(FIRSupport::kHalfBins);
        for (std::size_t k = 0; k < t.size(); ++k)
            t[k] = -std::sin(2.0 * math::kPi * double(k) / double(kN));
        return t;
    }();
    return table;
}

// Mirrors the lowest bits of value: with 10 bits, 1 becomes 512 and 3 becomes 768.
std::size_t reverseBits(std::size_t value, unsigned bits)
{
    std::size_t r = 0;
    for (unsigned b = 0; b < bits; ++b)
    {
        r = (r << 1) | (value & 1u);
        value >>= 1;
    }
    return r;
}

// In-place radix-2 decimation-in-time transform of N complex values.
void fft1024(std::vector<creal_T>& x)
{
    const auto& c = cosTable();
    const auto& s = sinTable();
    if (c.size() != FIRSupport::kHalfBins || s.size() != FIRSupport::kHalfBins)
        return;

    // 2 to the power 10 is 1024, so ten bits cover every index. The caller must pass at least 1024
    // values.
    constexpr unsigned bits = 10;
    for (std::size_t i = 0; i < kN; ++i)
    {
        const std::size_t j = reverseBits(i, bits);
        // Swapping only when j is larger handles each pair once; a second swap would undo the
        // first.
        if (j > i)
            std::swap(x[i], x[j]);
    }

    // First pass: length-2 butterflies on adjacent pairs.
    for (std::size_t i = 0; i < kN; i += 2)
    {
        const creal_T a = x[i], b = x[i + 1];
        x[i] = {a.re + b.re, a.im + b.im};
        x[i + 1] = {a.re - b.re, a.im - b.im};
    }

    for (std::size_t len = 4; len <= kN; len <<= 1)
    {
        const std::size_t half = len / 2;
        // The tables are laid out for the full length, so shorter butterflies skip through them.
        // At length 4 the step is 256, and k = 1 reads entry 256, a quarter turn.
        const std::size_t step = kN / len;
        for (std::size_t start = 0; start < kN; start += len)
        {
            for (std::size_t k = 0; k < half; ++k)
            {
                const double wr = c[k * step];
                const double wi = s[k * step];
                const creal_T& b = x[start + k + half];
                const creal_T t{wr * b.re - wi * b.im, wr * b.im + wi * b.re};
                // a is a copy because its slot is overwritten before the second result is formed;
                // b is fully used up in t by then.
                const creal_T a = x[start + k];
                x[start + k] = {a.re + t.re, a.im + t.im};
                x[start + k + half] = {a.re - t.re, a.im - t.im};
            }
        }
    }
}

} // namespace

std::vector<double> FIRSupport::fracdly(double firsize, double delta,
                                        std::optional<std::uint64_t> arraySize)
{
    const double a = arraySize ? double(*arraySize) : firsize;
    if (firsize > a)
    {
        std::cerr << "arraySize must be >= firsize" << std::endl;
        return {};
    }
    if (firsize < 2.0 * delta)
    {
        std::cerr << "firsize must be >= 2 * delta" << std::endl;
        return {};
    }
    // A NaN makes both comparisons above false, so it is caught here, before the conversion to an
    // unsigned count.
    if (!std::isfinite(firsize) || !std::isfinite(delta) || firsize < 1.0)
        return {};

    const auto count = static_cast<std::size_t>(std::floor(firsize - 1.0)) + 1;
    std::vector<double> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = -delta + double(i);

    // The window spans twice the largest offset. For 8 taps and a delay of 3.5 the offsets run
    // from -3.5 to 3.5 and the length is 7, which gives 0.08 at both ends and symmetric taps.
    const double maxX = *std::max_element(x.begin(), x.end());
    double length = 2.0 * maxX;
    if (length == 0.0)
        length = 1.0;

    std::vector<double> taps(std::min<std::size_t>(static_cast<std::size_t>(firsize), count));
    for (std::size_t i = 0; i < taps.size(); ++i)
    {
        const double px = math::kPi * x[i];
        // The limit of sin(px)/px at 0 is 1; computing it there would divide 0 by 0.
        const double sinc = x[i] == 0.0 ? 1.0 : std::sin(px) / px;
        const double window = 0.54 - 0.46 * std::cos(2.0 * math::kPi * (x[i] + length / 2.0) / length);
        taps[i] = window * sinc;
    }
    return taps;
}

std::vector<double> FIRSupport::circulate(std::vector<double> v, int n)
{
    if (v.empty())
        return v;
    const auto size = static_cast<long long>(v.size());
    // The remainder keeps the sign of n, so -1025 on 1024 values becomes -1. Rotating the reversed
    // range turns the left rotation of std::rotate into a right one.
    const long long shift = static_cast<long long>(n) % size;
    if (shift < 0)
        std::rotate(v.rbegin(), v.rbegin() + static_cast<std::ptrdiff_t>(-shift), v.rend());
    else if (shift > 0)
        std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(shift), v.end());
    return v;
}

void FIRSupport::FFT1024ForDrivers(const std::vector<std::vector<double>>& in,
                                   std::vector<std::vector<creal_T>>& out, bool half)
{
    if (in.empty())
        return;
    std::vector<creal_T> work(kN);
    for (std::size_t d = 0; d < in.size() && d < out.size(); ++d)
    {
        const auto& samples = in[d];
        // The transform overwrites work, so every element is written anew for each driver. Short
        // inputs are padded with zeros.
        for (std::size_t i = 0; i < kN; ++i)
            work[i] = {i < samples.size() ? samples[i] : 0.0, 0.0};
        fft1024(work);
        // The input is real, so bins above 512 mirror the lower ones as complex conjugates and add
        // no information.
        const std::size_t bins = half ? kHalfBins : kN;
        out[d].assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(bins));
    }
}

std::vector<FIRFilter> FIRSupport::beamToFir(double gainDb, const std::vector<double>& delays,
                                             const std::vector<double>& gains, double eqFreq,
                                             double eqTilt, double eqGain)
{
    if (delays.size() != gains.size())
        return {};
    const std::size_t drivers = delays.size();
    std::vector<FIRFilter> result(drivers);
    if (drivers == 0)
        return result;

    // Both prototypes carry the same extra delay of 3 samples: the impulse sits at tap 3, and the
    // half-sample filter is centred on 3.5. Changing one without the other would shift drivers
    // against each other.
    std::vector<double> integerPrototype(kN, 0.0);
    integerPrototype[3] = 1.0;
    std::vector<double> halfPrototype(kN, 0.0);
    const std::vector<double> frac = fracdly(8.0, 3.5);
    std::copy(frac.begin(), frac.end(), halfPrototype.begin());

    const double overall = std::pow(10.0, gainDb / 20.0);

    std::vector<std::vector<double>> impulses(drivers);
    for (std::size_t i = 0; i < drivers; ++i)
    {
        // Quantised to half samples, halves rounded away from zero.
        const double d = std::isfinite(delays[i]) ? std::round(2.0 * delays[i] * kSampleRate) / 2.0 : 0.0;
        // A delay of 0.0001 s is 4.8 samples and rounds to 5.0, so the impulse lands on tap 8. At
        // 0.00011 s it is 5.28, which rounds to 5.5; the half prototype moves by 5 and is centred
        // on 8.5.
        const double whole = std::floor(d);
        const bool isInteger = math::IsZero(d - whole);
        // Wrapping before the cast keeps the shift within the range of int, however long the delay
        // is.
        const double wrapped = std::fmod(whole, double(kN));
        std::vector<double> taps =
            circulate(isInteger ? integerPrototype : halfPrototype, -static_cast<int>(wrapped));
        const double g = std::isfinite(gains[i]) ? overall * gains[i] : 0.0;
        for (double& t : taps)
            t *= g;
        impulses[i] = std::move(taps);
    }

    std::vector<std::vector<creal_T>> spectra(drivers);
    FFT1024ForDrivers(impulses, spectra, true);

    std::vector<double> frequencies(kHalfBins);
    for (std::size_t k = 0; k < kHalfBins; ++k)
        frequencies[k] = double(k) * kSampleRate / double(kN);

    // A refused response (tilt outside 0 … 10) leaves the multiplier at 0.
    std::vector<double> eq(kHalfBins, 0.0);
    arrayEqResponse(frequencies.data(), eq.data(), kHalfBins, true, eqGain, eqFreq, eqTilt, kSampleRate);

    for (std::size_t i = 0; i < drivers; ++i)
    {
        FIRFilter& f = result[i];
        f.frequencies = frequencies;
        f.real.resize(kHalfBins);
        f.imag.resize(kHalfBins);
        for (std::size_t k = 0; k < kHalfBins; ++k)
        {
            // The multiplier is real, so it alters the magnitude and leaves the phase set by the
            // delay alone.
            f.real[k] = spectra[i][k].re * eq[k];
            f.imag[k] = spectra[i][k].im * eq[k];
        }
    }
    return result;
}

} // namespace orvale::acoustics
