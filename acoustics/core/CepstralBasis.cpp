/*
 * Converts, combines, sums and analyses per-band gain and time blocks. Conversions go to Decibel
 * and Phase, and a unit tag changes only once its block has converted, so the other methods
 * compare tags to learn whether a conversion worked. math turns phases into delays where it can,
 * then combine brings the second operand to the first one's units on a copy and works band by
 * band. calcMinPhaseDelay multiplies decibel gains by the Hilbert matrix, while calcInitialPhase
 * and calcCorrelation need only the blocks passed in and the bandwidth's tables.
 */
#include "acoustics/core/CepstralBasis.h"

#include "acoustics/core/BandVectorMath.h"
#include "acoustics/core/CepstralBasisTables.h"
#include "acoustics/core/Decibel.h"
#include "acoustics/core/Phase.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace orvale::acoustics {

namespace {

using math::kTwoPi;
// Double's machine epsilon, added to gains before a logarithm is taken: a magnitude of 0 then
// gives about -313 dB instead of minus infinity.
constexpr double kEpsilon = 2.220446049250313e-16;

const MemoryBlock<double>& bandFreqs()
{
    return CepstralBasisTables::freqs(Bandwidth::ThirdOctave);
}

bool containsZero(const MemoryBlock<double>& block)
{
    return std::find(block.begin(), block.end(), 0.0) != block.end();
}

bool convertGains(MemoryBlock<double>& gains, CepstralBasis::Gain from, CepstralBasis::Gain to)
{
    if (from == to)
        return true;
    return Decibel::convert(static_cast<Decibel::Unit>(from), gains.data(), static_cast<Decibel::Unit>(to),
                            gains.size(), 1.0);
}

bool convertTimes(MemoryBlock<double>& times, const MemoryBlock<double>& freqs, CepstralBasis::Time from,
                  CepstralBasis::Time to)
{
    if (from == to)
        return true;
    if (times.size() != freqs.size())
        return false;
    if (from == CepstralBasis::Time::Phase && to == CepstralBasis::Time::Delay)
        return Phase::phaseToDelay(times.data(), freqs.data(), times.size(), Phase::Time::Seconds);
    if (from == CepstralBasis::Time::Delay && to == CepstralBasis::Time::Phase)
        return Phase::delayToPhase(times.data(), freqs.data(), times.size(), Phase::Time::Seconds);
    return false;
}

double maskedSum(const MemoryBlock<double>& values, const FrequencyMask& mask)
{
    double sum = 0.0;
    const std::size_t n = std::min(values.size(), FrequencyMask::kMaxBands);
    for (std::size_t i = 0; i < n; ++i)
        if (mask.isSet(i))
            sum += values[i];
    return sum;
}

#if defined(__GNUC__)
/// Four band values side by side (one register where the processor has them), read and
/// written in place of plain doubles at any address.
typedef double BandQuad __attribute__((vector_size(32), aligned(8), may_alias));
#endif

// sums[k] += g[j] * columns[j * n + k], j in the outer loop, k in the inner. Compiled
// for the plain processor and for AVX2 (picked at run time); AVX2 alone brings no fused
// multiply-add, so every product and sum is rounded exactly as in the plain version.
// Not under ThreadSanitizer: the run-time pick happens before its run-time library is
// ready (gcc names that build with __SANITIZE_THREAD__, clang through __has_feature).
#if defined(__SANITIZE_THREAD__)
#define ORVALE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVALE_THREAD_SANITIZER 1
#endif
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(ORVALE_THREAD_SANITIZER)
__attribute__((target_clones("avx2", "default")))
#endif
void accumulateColumns(const double* __restrict gains, const double* __restrict columns, double* __restrict sums,
                       std::size_t n)
{
#if defined(__GNUC__)
    if (n == 28) {
        // The third-octave count: the 28 sums stay in seven registers of four from the
        // first column to the last, rather than going through memory for each column.
        BandQuad* out = reinterpret_cast<BandQuad*>(sums);
        // The sums are loaded rather than cleared, so the result adds to what the caller left
        // there.
        BandQuad s0 = out[0], s1 = out[1], s2 = out[2], s3 = out[3], s4 = out[4], s5 = out[5], s6 = out[6];
        for (std::size_t j = 0; j < 28; ++j) {
            const double g = gains[j];
            const BandQuad* column = reinterpret_cast<const BandQuad*>(columns + j * 28);
            s0 += g * column[0];
            s1 += g * column[1];
            s2 += g * column[2];
            s3 += g * column[3];
            s4 += g * column[4];
            s5 += g * column[5];
            s6 += g * column[6];
        }
        out[0] = s0, out[1] = s1, out[2] = s2, out[3] = s3, out[4] = s4, out[5] = s5, out[6] = s6;
        return;
    }
#endif
    for (std::size_t j = 0; j < n; ++j) {
        const double g = gains[j];
        const double* column = columns + j * n;
        for (std::size_t k = 0; k < n; ++k)
            sums[k] += g * column[k];
    }
}

} // namespace

// freqs_ points to the shared static table and owns nothing, so the defaulted copies and moves can
// carry the pointer along.
CepstralBasis::CepstralBasis(Gain gainUnit, Time timeUnit)
    : gainUnit_(gainUnit),
      timeUnit_(timeUnit),
      gains_(bandFreqs().size()),
      times_(bandFreqs().size()),
      freqs_(&bandFreqs())
{
}

CepstralBasis::CepstralBasis(Gain gainUnit, Time timeUnit, double gainValue, double timeValue)
    : CepstralBasis(gainUnit, timeUnit)
{
    gains_.fill(gainValue);
    times_.fill(timeValue);
}

CepstralBasis::CepstralBasis(const MemoryBlock<double>& gains, const MemoryBlock<double>& times, Gain gainUnit,
                             Time timeUnit)
    : CepstralBasis(gains, times, gainUnit, timeUnit, FrequencyMask())
{
}

CepstralBasis::CepstralBasis(const MemoryBlock<double>& gains, const MemoryBlock<double>& times, Gain gainUnit,
                             Time timeUnit, const FrequencyMask& mask)
    : mask_(mask), gainUnit_(gainUnit), timeUnit_(timeUnit), freqs_(&bandFreqs())
{
    if (gains.size() == freqs_->size() && times.size() == freqs_->size()) {
        gains_ = gains;
        times_ = times;
    }
}

bool CepstralBasis::isValid() const
{
    return gains_.size() == freqs_->size() && times_.size() == freqs_->size();
}

// Looser than isValid: any equal, non-empty sizes pass. Sizes can change after construction, since
// the non-const getters hand out the blocks themselves.
bool CepstralBasis::consistent() const
{
    return !gains_.empty() && !times_.empty() && gains_.size() == times_.size();
}

CepstralBasis& CepstralBasis::convert(CepstralBasis& basis, Gain gainUnit, Time timeUnit)
{
    if (!basis.consistent())
        return basis;
    // Gains and times convert independently, so one may reach its new unit while the other keeps
    // its old one; callers have to check the tag they need.
    if (gainUnit != basis.gainUnit_ && convertGains(basis.gains_, basis.gainUnit_, gainUnit))
        basis.gainUnit_ = gainUnit;
    if (timeUnit != basis.timeUnit_ && convertTimes(basis.times_, *basis.freqs_, basis.timeUnit_, timeUnit))
        basis.timeUnit_ = timeUnit;
    return basis;
}

CepstralBasis& CepstralBasis::math(CepstralBasis& a, Operation op, const CepstralBasis& b)
{
    if (op != Operation::Add && op != Operation::Subtract)
        return a;
    if (a.gains_.size() != b.gains_.size())
        return a;
    // Phases without a zero are combined as delays and turned back afterwards; an empty time block
    // fails the conversion and leaves a untouched. Phases that contain a zero go straight to
    // combine, which throws if the times have to be combined.
    if (a.timeUnit_ == Time::Phase && (a.times_.empty() || !containsZero(a.times_))) {
        const Gain gainUnit = a.gainUnit_;
        convert(a, gainUnit, Time::Delay);
        if (a.timeUnit_ == Time::Phase)
            return a;
        combine(a, op, b);
        convert(a, gainUnit, Time::Phase);
        return a;
    }
    return combine(a, op, b);
}

CepstralBasis& CepstralBasis::combine(CepstralBasis& a, Operation op, const CepstralBasis& b)
{
    // The copy keeps b unchanged. Its units match on the second call, so the recursion goes one
    // level deep, and a failed conversion returns with a as it was.
    if (b.gainUnit_ != a.gainUnit_ || b.timeUnit_ != a.timeUnit_) {
        CepstralBasis copy(b);
        convert(copy, a.gainUnit_, a.timeUnit_);
        if (copy.gainUnit_ != a.gainUnit_ || copy.timeUnit_ != a.timeUnit_)
            return a;
        return combine(a, op, copy);
    }

    // One zero anywhere marks a whole block: gains are left alone only if both operands' gains
    // hold a zero, and times follow the same rule separately. If b's gains have none, a zero gain
    // in a still goes through the loop below.
    const bool gainsCombined = !(containsZero(a.gains_) && containsZero(b.gains_));
    const bool timesCombined = !(containsZero(a.times_) && containsZero(b.times_));
    if (!gainsCombined && !timesCombined)
        return a;

    if (gainsCombined && a.gains_.size() == b.gains_.size()) {
        const bool db = a.gainUnit_ == Gain::Decibel;
        for (std::size_t i = 0; i < a.gains_.size(); ++i) {
            double& g = a.gains_[i];
            const double h = b.gains_[i];
            // Multiplying linear gains equals adding decibels: magnitudes 2 and 0.5 give 1, just
            // as +6.02 and -6.02 dB give 0. For linear subtraction a zero on either side gives 0,
            // which keeps out a division by zero.
            if (op == Operation::Add)
                g = db ? g + h : g * h;
            else
                g = db ? g - h : ((g == 0.0 || h == 0.0) ? 0.0 : g / h);
        }
    }
    if (timesCombined) {
        // Phases get this far only when a holds a zero phase and b's phases have none, since math
        // has turned the others into delays.
        if (a.timeUnit_ == Time::Phase)
            throw std::invalid_argument("Invalid arguments CepstralBasis::math");
        if (!a.times_.empty() && a.times_.size() == b.times_.size()) {
            for (std::size_t i = 0; i < a.times_.size(); ++i)
                a.times_[i] += op == Operation::Add ? b.times_[i] : -b.times_[i];
        }
    }
    return a;
}

double CepstralBasis::sum(Gain unit, const FrequencyMask& mask) const
{
    if (!consistent() || !mask.any())
        return 0.0;
    if (unit == gainUnit_)
        return maskedSum(gains_, mask);
    // Every band is converted before adding, so two bands of magnitude 10 summed in decibels give
    // 20 + 20 = 40, not the 26.02 dB of their total. The copy keeps this const object unchanged.
    CepstralBasis copy(*this);
    convert(copy, unit, timeUnit_);
    if (copy.gainUnit_ != unit)
        return 0.0;
    return maskedSum(copy.gains_, mask);
}

double CepstralBasis::sum(Time unit, const FrequencyMask& mask) const
{
    if (!consistent() || !mask.any())
        return 0.0;
    if (unit == timeUnit_)
        return maskedSum(times_, mask);
    CepstralBasis copy(*this);
    convert(copy, gainUnit_, unit);
    if (copy.timeUnit_ != unit)
        return 0.0;
    return maskedSum(copy.times_, mask);
}

double CepstralBasis::avg(Gain unit, const FrequencyMask& mask) const
{
    // sum reports each of its failures as 0, and that 0 passes through here as the average.
    const double s = sum(unit, mask);
    if (!mask.any() || s == 0.0)
        return 0.0;
    return s / static_cast<double>(mask.count());
}

double CepstralBasis::avg(Time unit, const FrequencyMask& mask) const
{
    const double s = sum(unit, mask);
    if (!mask.any() || s == 0.0)
        return 0.0;
    return s / static_cast<double>(mask.count());
}

MemoryBlock<double> CepstralBasis::calcMinPhaseDelay(CepstralBasis basis)
{
    if (!basis.consistent())
        return {};
    for (double& g : basis.gains_)
        g += kEpsilon;
    // Magnitudes that are all finite and above 0 (those of every arrival) take their
    // decibels on the vector unit, as the conversion would with one call per value.
    const bool positive = std::all_of(basis.gains_.begin(), basis.gains_.end(), [](double g) {
        // NaN fails the first comparison and infinity the second, so both leave the block to the
        // general conversion.
        return g > 0.0 && g <= std::numeric_limits<double>::max();
    });
    if (basis.gainUnit_ == Gain::Magnitude && positive) {
        detail::magnitudesToDecibels(basis.gains_.data(), basis.gains_.data(), basis.gains_.size());
        // The vector routine changes values only, so the unit tag is set by hand; the check after
        // the branches depends on it.
        basis.gainUnit_ = Gain::Decibel;
    } else {
        convert(basis, Gain::Decibel, basis.timeUnit_);
    }
    if (basis.gainUnit_ != Gain::Decibel)
        return {};
    const MemoryBlock<double>& matrix = CepstralBasisTables::hilbertTransformMatrix(Bandwidth::ThirdOctave);
    const std::size_t n = basis.gains_.size();
    if (n * n != matrix.size())
        return {};
    // Row k's sum runs over j in order, as a plain row-by-row product would; taking j in
    // the outer loop (over the matrix's columns, kept once as rows) lets the n sums
    // proceed side by side instead of one long chain.
    static const std::vector<double> columns = [&matrix, n] {
        // Built once, on the first call that gets this far: row 2, column 3 of the 28-wide matrix
        // moves from index 59 to index 86.
        std::vector<double> t(n * n);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < n; ++j)
                t[j * n + k] = matrix[k * n + j];
        return t;
    }();
    if (columns.size() != n * n)
        return {};
    // The new block's zeros are the starting sums, since accumulateColumns adds to what it finds.
    MemoryBlock<double> result(n);
    double* sums = result.data();
    accumulateColumns(basis.gains_.data(), columns.data(), sums, n);
    for (std::size_t k = 0; k < n; ++k)
        sums[k] = 0.001 * sums[k];
    return result;
}

MemoryBlock<double> CepstralBasis::calcInitialPhase(const MemoryBlock<double>& delays, Bandwidth bandwidth)
{
    if (delays.empty())
        return {};
    MemoryBlock<double> result(delays.size());
    const MemoryBlock<double>& finalPhase = CepstralBasisTables::finalPhase(bandwidth);
    const MemoryBlock<double>& yIntercept = CepstralBasisTables::yIntercept(bandwidth);
    if (finalPhase.size() != delays.size() || yIntercept.size() != delays.size())
        return result;
    double running = 0.0;
    // Band i adds the delay-weighted finalPhase entries of the bands below it, so running grows
    // only after the result is stored. Delays of 0.001 and 0.002 s in the first two 1/3-octave
    // bands give 0 and 1000 * (0.208414 * 0.002 - 0.208414 * 0.001) = 0.208414 rad. Equal delays
    // in all bands cancel to 0 up to rounding, because each yIntercept is minus the sum of the
    // finalPhase entries before it.
    for (std::size_t i = 0; i < delays.size(); ++i) {
        result[i] = 1000.0 * (yIntercept[i] * delays[i] + running);
        running += delays[i] * finalPhase[i];
    }
    return result;
}

MemoryBlock<double> CepstralBasis::calcCorrelation(const MemoryBlock<double>& cycleOffsets,
                                                   const MemoryBlock<double>& phaseDifferences, Bandwidth bandwidth)
{
    const std::size_t n = CepstralBasisTables::freqs(bandwidth).size();
    MemoryBlock<double> result(n);
    // The result is sized by the table, not by the input, so a bandwidth without tables gives an
    // empty block.
    if (cycleOffsets.empty() || phaseDifferences.empty() || cycleOffsets.size() != n || phaseDifferences.size() != n)
        return result;
    // The phase difference is set against the offset: half a cycle with a difference of 0 gives
    // cos(pi) = -1, while half a cycle with a difference of pi gives 1, each then scaled by the
    // envelope at 0.5 cycles.
    for (std::size_t i = 0; i < n; ++i)
        result[i] = std::cos(kTwoPi * cycleOffsets[i] - phaseDifferences[i]) *
                    CepstralBasisTables::correlationEnvelopeValue(cycleOffsets[i], bandwidth);
    return result;
}

} // namespace orvale::acoustics
