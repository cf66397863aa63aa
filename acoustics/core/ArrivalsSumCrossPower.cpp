// The pair kernel is compiled once per vector unit (Highway's foreach_target includes
// this file again for each); the best one for the processor is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "acoustics/core/ArrivalsSumCrossPower.cpp"
#include <hwy/foreach_target.h> // before highway.h
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/CepstralBasisTables.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#ifndef ORVALE_ARRIVALS_SUM_BAND_ROWS
#define ORVALE_ARRIVALS_SUM_BAND_ROWS
namespace orvale::acoustics::detail {

/// 2 pi minus math::kTwoPi, for reducing large angles.
constexpr double kTwoPiLow = 2.4492935982947064e-16;

/// Lanes of doubles in the widest vector of any compiled target (64 bytes). The buffers
/// the kernels share are laid out with this count, never with the current target's
/// HWY_MAX_BYTES, which differs between the passes of this file.
constexpr std::size_t kMaxLanes = 8;

/// One band's arrivals ordered by delay, as the pair kernels read them. Every row is
/// followed by kRowPadding entries of padding (delay +inf, cosine and sine 0), so a
/// kernel may read whole vectors past the last arrival.
struct BandRows
{
    static constexpr std::size_t kRowPadding = 2 * kMaxLanes;

    std::size_t count = 0;
    const double* delay = nullptr;  ///< total delay (s), ascending
    const double* cosine = nullptr; ///< |A| cos theta, theta = 2 pi f tau - phi
    const double* sine = nullptr;   ///< |A| sin theta
    /// Null when every pair is correlated; else, per band-mask class c, the row
    /// weights + c * stride holds 1 for the arrivals whose mask shares a band with c's
    /// and 0 for the others, and rowClass names the class of each arrival.
    const double* weights = nullptr;
    const std::uint32_t* rowClass = nullptr;
    std::size_t stride = 0;
    double freq = 0.0;               ///< band centre (Hz)
    const double* envelope = nullptr; ///< correlation envelope per 0.01 cycle
    double limit = 0.0;              ///< envelope size - 0.5: 100 |cycles| beyond it is 0
};

/// Whether the pair (i, j) of a row, delay[j] >= delay[i], lies within the envelope:
/// the offset in cycles computed as the per-pair definition computes it.
inline bool withinEnvelope(const BandRows& rows, std::size_t i, std::size_t j)
{
    return std::fabs((rows.delay[i] - rows.delay[j]) * rows.freq) * 100.0 < rows.limit;
}

} // namespace orvale::acoustics::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace orvale::acoustics::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

static_assert(HWY_MAX_BYTES / sizeof(double) <= detail::kMaxLanes, "buffers are padded for 64-byte vectors");

#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
/// The table values at four 32-bit indices, non-negative (a truncated conversion's),
/// taken two at a time: the indices come out through two 64-bit moves and the values go
/// in through two halves, which costs less than the processor's gather instruction.
HWY_INLINE __m256d tableQuad(const double* table, __m128i index)
{
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index));
    const auto high = static_cast<std::uint64_t>(_mm_extract_epi64(index, 1));
    const __m128d first = _mm_loadh_pd(_mm_load_sd(table + (low & 0xFFFFFFFFu)), table + (low >> 32));
    const __m128d second = _mm_loadh_pd(_mm_load_sd(table + (high & 0xFFFFFFFFu)), table + (high >> 32));
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(first), second, 1);
}
#endif

/// Sum over the pairs i < j of one band of env(|f dtau|) (c_i c_j + s_i s_j), each
/// weighted by the correlation of the two masks when the rows carry weights.
///
/// The envelope index is round(100 |f dtau|) with halves away from zero, taken as
/// floor(y + 0.49999999999999994), which equals it for every y in [0, 2^52); y is first
/// capped at the table's last entry, a 0, so lanes beyond the envelope (later arrivals,
/// padding) need no mask.
template <bool kWeighted>
double sumBandPairsT(const detail::BandRows& rows)
{
    const hn::ScalableTag<double> d;
    const hn::RebindToSigned<decltype(d)> di;
    const std::size_t lanes = hn::Lanes(d);
    const auto freq = hn::Set(d, rows.freq);
    const auto hundred = hn::Set(d, 100.0);
    const auto cap = hn::Set(d, rows.limit + 0.5);
    const auto belowHalf = hn::Set(d, 0.49999999999999994);
    // Adding 2^52 to a whole number below 2^51 puts it in the low mantissa bits.
    const auto magic = hn::Set(d, 4503599627370496.0);
    const auto magicBits = hn::Set(di, static_cast<std::int64_t>(0x4330000000000000LL));

    // Ordered by delay, delay[j] >= delay[i]: (delay[j] - delay[i]) f is exactly
    // |(delay[i] - delay[j]) f|, the sign of a product being all that a negation changes.
    // Each pair adds env (c_i c_j + s_i s_j): per row i the sums of env c_j and env s_j
    // (times the weights) are taken first and then multiplied by c_i and s_i.
    using V = std::remove_const_t<decltype(freq)>;
    auto addPairs = [&](std::size_t j, V delayI, const double* weight, V& rowCos, V& rowSin) {
        const auto y = hn::Mul(hn::Mul(hn::Sub(hn::LoadU(d, rows.delay + j), delayI), freq), hundred);
        const auto shifted = hn::Add(hn::Min(y, cap), belowHalf);
        // On x86, truncation is the floor of these non-negative values.
#if HWY_TARGET == HWY_AVX2
        V env{tableQuad(rows.envelope, _mm256_cvttpd_epi32(shifted.raw))};
#elif HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
        const __m256i index = _mm512_cvttpd_epi32(shifted.raw);
        const __m256d low = tableQuad(rows.envelope, _mm256_castsi256_si128(index));
        const __m256d high = tableQuad(rows.envelope, _mm256_extracti128_si256(index, 1));
        V env{_mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1)};
#else
        const auto slot = hn::Sub(hn::BitCast(di, hn::Add(hn::Floor(shifted), magic)), magicBits);
        auto env = hn::GatherIndex(d, rows.envelope, slot);
#endif
        if (kWeighted)
            env = hn::Mul(env, hn::LoadU(d, weight + j));
        rowCos = hn::MulAdd(env, hn::LoadU(d, rows.cosine + j), rowCos);
        rowSin = hn::MulAdd(env, hn::LoadU(d, rows.sine + j), rowSin);
    };

    auto acc = hn::Zero(d);
    std::size_t end = 0;
    for (std::size_t i = 0; i + 1 < rows.count; ++i) {
        // Ordered by delay, the partners within the envelope's reach are the next few.
        if (end < i + 1)
            end = i + 1;
        while (end < rows.count && detail::withinEnvelope(rows, i, end))
            ++end;
        if (end == i + 1)
            continue;
        const auto delayI = hn::Set(d, rows.delay[i]);
        const double* weight = kWeighted ? rows.weights + rows.rowClass[i] * rows.stride : nullptr;
        auto cos0 = hn::Zero(d), sin0 = hn::Zero(d), cos1 = hn::Zero(d), sin1 = hn::Zero(d);
        std::size_t j = i + 1;
        for (; j + lanes < end; j += 2 * lanes) {
            addPairs(j, delayI, weight, cos0, sin0);
            addPairs(j + lanes, delayI, weight, cos1, sin1);
        }
        if (j < end)
            addPairs(j, delayI, weight, cos0, sin0);
        acc = hn::MulAdd(hn::Set(d, rows.cosine[i]), hn::Add(cos0, cos1),
                         hn::MulAdd(hn::Set(d, rows.sine[i]), hn::Add(sin0, sin1), acc));
    }
    return hn::GetLane(hn::SumOfLanes(d, acc));
}

double sumBandPairs(const detail::BandRows& rows)
{
    return rows.weights != nullptr ? sumBandPairsT<true>(rows) : sumBandPairsT<false>(rows);
}

/// a * b - p exactly, for p the rounded product a * b (no overflow).
template <class D, class V>
V productError(D d, V a, V b, V p)
{
#if HWY_NATIVE_FMA
    (void)d;
    return hn::MulSub(a, b, p);
#else
    // Veltkamp's split of each factor into halves whose products are exact.
    const auto splitter = hn::Set(d, 134217729.0);
    const auto ca = hn::Mul(a, splitter);
    const auto aHigh = hn::Sub(ca, hn::Sub(ca, a));
    const auto aLow = hn::Sub(a, aHigh);
    const auto cb = hn::Mul(b, splitter);
    const auto bHigh = hn::Sub(cb, hn::Sub(cb, b));
    const auto bLow = hn::Sub(b, bHigh);
    return hn::Add(hn::Add(hn::Add(hn::Sub(hn::Mul(aHigh, bHigh), p), hn::Mul(aHigh, bLow)), hn::Mul(aLow, bHigh)),
                   hn::Mul(aLow, bLow));
#endif
}

/// For each of count arrivals a (its blocks of n band values at gains[a], delays[a] and
/// phases[a]) and each band k: the angle theta = 2 pi f_k tau - phi, reduced as bandAngle
/// reduces it, folded with the magnitude into cosine[a * stride + k] = |A| cos theta and
/// sine[a * stride + k] = |A| sin theta (stride: n rounded up to whole vectors).
void foldArrivals(const double* HWY_RESTRICT freqs, std::size_t n, std::size_t stride,
                  const double* const* HWY_RESTRICT gains, const double* const* HWY_RESTRICT delays,
                  const double* const* HWY_RESTRICT phases, std::size_t count, double* HWY_RESTRICT cosine,
                  double* HWY_RESTRICT sine)
{
    const hn::ScalableTag<double> d;
    const std::size_t lanes = hn::Lanes(d);
    const auto twoPi = hn::Set(d, math::kTwoPi);
    const auto twoPiLow = hn::Set(d, detail::kTwoPiLow);
    const auto inverseTwoPi = hn::Set(d, 1.0 / math::kTwoPi);
    auto fold = [&](auto f, auto tau, auto phi, auto g, double* cosOut, double* sinOut) {
        const auto cycles = hn::Mul(f, tau);
        const auto turns = hn::Add(hn::Sub(cycles, hn::Round(cycles)), productError(d, f, tau, cycles));
        const auto phaseTurns = hn::Round(hn::Mul(phi, inverseTwoPi));
        const auto wholeTurns = hn::Mul(phaseTurns, twoPi);
        // phi - n 2 pi rounded once: the difference is exact (the two lie within a
        // factor of two), its product error is then taken off.
        const auto reduced = hn::Sub(hn::Sub(hn::Sub(phi, wholeTurns), productError(d, phaseTurns, twoPi, wholeTurns)),
                                     hn::Mul(phaseTurns, twoPiLow));
        const auto theta = hn::Sub(hn::Mul(twoPi, turns), reduced);
        hn::StoreU(hn::Mul(g, hn::Cos(d, theta)), d, cosOut);
        hn::StoreU(hn::Mul(g, hn::Sin(d, theta)), d, sinOut);
    };
    HWY_ALIGN double restF[HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double restT[HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double restP[HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double restG[HWY_MAX_BYTES / sizeof(double)];
    const std::size_t whole = n / lanes * lanes;
    for (std::size_t a = 0; a < count; ++a) {
        double* cosOut = cosine + a * stride;
        double* sinOut = sine + a * stride;
        for (std::size_t k = 0; k < whole; k += lanes)
            fold(hn::LoadU(d, freqs + k), hn::LoadU(d, delays[a] + k), hn::LoadU(d, phases[a] + k),
                 hn::LoadU(d, gains[a] + k), cosOut + k, sinOut + k);
        if (whole < n) {
            // The last values through zero-padded copies (the blocks hold exactly n).
            for (std::size_t l = 0; l < lanes; ++l) {
                const bool inside = whole + l < n;
                restF[l] = inside ? freqs[whole + l] : 0.0;
                restT[l] = inside ? delays[a][whole + l] : 0.0;
                restP[l] = inside ? phases[a][whole + l] : 0.0;
                restG[l] = inside ? gains[a][whole + l] : 0.0;
            }
            fold(hn::Load(d, restF), hn::Load(d, restT), hn::Load(d, restP), hn::Load(d, restG), cosOut + whole,
                 sinOut + whole);
        }
    }
}

std::int64_t vectorTargetId()
{
    return HWY_TARGET;
}

} // namespace orvale::acoustics::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orvale::acoustics {

HWY_EXPORT(sumBandPairs);
HWY_EXPORT(foldArrivals);
HWY_EXPORT(vectorTargetId);

namespace {

using math::kTwoPi;
using Gain = CepstralBasis::Gain;
using detail::BandRows;
using detail::kTwoPiLow;

bool hasBands(const CepstralBasis& basis, std::size_t n)
{
    return basis.getGains().size() == n && basis.getTimes().size() == n;
}

/// The correlation envelope at an offset of x cycles, as
/// CepstralBasisTables::correlationEnvelopeValue looks it up (nearest 0.01 cycle, halves
/// away from zero, 0 beyond the table or for NaN), on a table fetched once per sum.
/// Rounds by truncation and a comparison: the same index as std::round, without its call.
inline double envelopeAt(const double* table, double tableSize, double cycles)
{
    const double y = std::fabs(cycles) * 100.0;
    if (!(y < tableSize - 0.5)) // round(y) < tableSize exactly when y < tableSize - 0.5
        return 0.0;
    std::size_t index = static_cast<std::size_t>(y);
    if (y - static_cast<double>(index) >= 0.5)
        ++index;
    return table[index];
}

/// 2 pi f tau - phi, reduced to within a few turns of zero without losing the fraction
/// of a turn that large delays and phases carry: the product f tau is split into its
/// rounded value and rounding error, phi is reduced by a two-part 2 pi.
inline double bandAngle(double freq, double delay, double phase)
{
    const double cycles = freq * delay;
    const double cyclesError = std::fma(freq, delay, -cycles);
    const double turns = (cycles - std::nearbyint(cycles)) + cyclesError;
    const double phaseTurns = std::nearbyint(phase * (1.0 / kTwoPi));
    const double reducedPhase = std::fma(-phaseTurns, kTwoPiLow, std::fma(-phaseTurns, kTwoPi, phase));
    return kTwoPi * turns - reducedPhase;
}

/// The pair sum of one band in plain C++, the same pairs in the same order as the
/// vector kernels.
double sumBandPairsScalar(const BandRows& rows)
{
    double total = 0.0;
    std::size_t end = 0;
    const double tableSize = rows.limit + 0.5;
    for (std::size_t i = 0; i + 1 < rows.count; ++i) {
        if (end < i + 1)
            end = i + 1;
        while (end < rows.count && detail::withinEnvelope(rows, i, end))
            ++end;
        const double* weight = rows.weights != nullptr ? rows.weights + rows.rowClass[i] * rows.stride : nullptr;
        double row = 0.0;
        for (std::size_t j = i + 1; j < end; ++j) {
            const double env = envelopeAt(rows.envelope, tableSize, (rows.delay[i] - rows.delay[j]) * rows.freq);
            double term = rows.cosine[i] * rows.cosine[j] + rows.sine[i] * rows.sine[j];
            if (weight != nullptr)
                term *= weight[j];
            row += env * term;
        }
        total += row;
    }
    return total;
}

/// The cross terms pair by pair, in list order: the definition itself, used when the
/// list does not fit the fast form (arrivals on different frequency tables, or more
/// distinct band masks than the fast form tracks).
void addPairsInListOrder(const std::vector<Arrival>& arrivals, std::size_t n, const double* envelopeTable,
                         double envelopeSize, double* total)
{
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const Arrival& a = arrivals[i];
        const CepstralBasis& ra = a.getResponse();
        if (!hasBands(ra, n) || a.getInitialPhase().size() != n || a.getTotalDelay().size() != n)
            continue;
        const double* freqs = ra.getFreqs().data();
        if (freqs == nullptr || ra.getFreqs().size() != n)
            continue;
        const double* gainA = ra.getGains().data();
        const double* delayA = a.getTotalDelay().data();
        const double* phaseA = a.getInitialPhase().data();
        for (std::size_t j = i + 1; j < arrivals.size(); ++j) {
            const Arrival& b = arrivals[j];
            const CepstralBasis& rb = b.getResponse();
            if (!hasBands(rb, n) || !ra.getMask().intersects(rb.getMask()))
                continue;
            if (b.getInitialPhase().size() != n || b.getTotalDelay().size() != n)
                continue;
            const double* gainB = rb.getGains().data();
            const double* delayB = b.getTotalDelay().data();
            const double* phaseB = b.getInitialPhase().data();
            for (std::size_t k = 0; k < n; ++k) {
                const double cycles = (delayA[k] - delayB[k]) * freqs[k];
                const double env = envelopeAt(envelopeTable, envelopeSize, cycles);
                if (env == 0.0)
                    continue;
                const double c = std::cos(kTwoPi * cycles - (phaseA[k] - phaseB[k])) * env;
                total[k] += c * gainA[k] * gainB[k] * 2.0;
            }
        }
    }
}

/// Working space of the sums of one thread, kept from sum to sum so that a sum
/// allocates nothing once the space has grown to the longest list.
struct SumSpace
{
    std::vector<const Arrival*> members; ///< arrivals that take part in cross terms
    std::vector<std::uint32_t> memberClass;
    std::vector<std::uint32_t> classMasks;
    std::vector<double> cosine, sine, delays; ///< arrival-major, one block of bands per member
    std::vector<const double*> gainBlocks, delayBlocks, phaseBlocks;
    std::vector<std::uint32_t> order, previous;
    std::vector<double> delay, rowCosine, rowSine, weights;
    std::vector<std::uint32_t> rowClass;
};

/// The correlation envelope up to its last non-zero value, followed by one 0: offsets
/// that round past that value all weigh 0, so the pair kernels need visit only the pairs
/// below limit (100 |cycles| < limit) and may read the 0 for any offset beyond.
struct ReachOfEnvelope
{
    std::vector<double> values;
    double limit = -0.5;

    explicit ReachOfEnvelope(const MemoryBlock<double>& envelope)
    {
        std::size_t size = envelope.size();
        while (size > 0 && envelope[size - 1] == 0.0)
            --size;
        values.assign(envelope.begin(), envelope.begin() + static_cast<std::ptrdiff_t>(size));
        values.push_back(0.0);
        limit = static_cast<double>(size) - 0.5;
    }
};

/// Blocks of band values hold a multiple of this many (the widest vector's lanes).
constexpr std::size_t kLanesMultiple = detail::kMaxLanes;

/// Band masks the fast form tells apart; a list with more falls back to the definition.
constexpr std::size_t kMaxMaskClasses = 16;

void addPairs(const std::vector<Arrival>& arrivals, std::size_t n, const MemoryBlock<double>& envelope,
              ArrivalsSumCrossPower::Kernel kernel, double* total)
{
    thread_local SumSpace space;
    // Made once: the one envelope the sum uses is the third-octave table.
    static const ReachOfEnvelope reach(CepstralBasisTables::autoCorrelationEnvelope(Bandwidth::ThirdOctave));
    assert(&envelope == &CepstralBasisTables::autoCorrelationEnvelope(Bandwidth::ThirdOctave));
    const double* envelopeTable = envelope.data();
    const double envelopeSize = static_cast<double>(envelope.size());

    // Members: the arrivals whose blocks all hold n bands. An arrival pairs with a later
    // one only when it has its band centres too; all members must share one table.
    space.members.clear();
    space.memberClass.clear();
    space.classMasks.clear();
    const MemoryBlock<double>* freqTable = nullptr;
    for (const Arrival& a : arrivals) {
        const CepstralBasis& r = a.getResponse();
        if (!hasBands(r, n) || a.getInitialPhase().size() != n || a.getTotalDelay().size() != n)
            continue;
        if (freqTable == nullptr)
            freqTable = &r.getFreqs();
        if (&r.getFreqs() != freqTable || freqTable->data() == nullptr || freqTable->size() != n) {
            addPairsInListOrder(arrivals, n, envelopeTable, envelopeSize, total);
            return;
        }
        const std::uint32_t bits = r.getMask().bits();
        std::size_t c = 0;
        while (c < space.classMasks.size() && space.classMasks[c] != bits)
            ++c;
        if (c == space.classMasks.size()) {
            if (c == kMaxMaskClasses) {
                addPairsInListOrder(arrivals, n, envelopeTable, envelopeSize, total);
                return;
            }
            space.classMasks.push_back(bits);
        }
        space.members.push_back(&a);
        space.memberClass.push_back(static_cast<std::uint32_t>(c));
    }
    const std::size_t m = space.members.size();
    if (m < 2)
        return;
    const std::size_t classes = space.classMasks.size();
    bool allCorrelated = true;
    for (std::size_t a = 0; a < classes; ++a)
        for (std::size_t b = 0; b < classes; ++b)
            allCorrelated = allCorrelated && (space.classMasks[a] & space.classMasks[b]) != 0;

    // Each member's angle once per band, folded with its magnitude, arrival by arrival in
    // blocks of np values (n rounded up to whole vectors of any width).
    const double* freqs = freqTable->data();
    const std::size_t np = (n + kLanesMultiple - 1) / kLanesMultiple * kLanesMultiple;
    space.cosine.resize(m * np);
    space.sine.resize(m * np);
    space.delays.resize(m * np);
    for (std::size_t v = 0; v < m; ++v) {
        const double* delay = space.members[v]->getTotalDelay().data();
        std::copy(delay, delay + n, space.delays.begin() + static_cast<std::ptrdiff_t>(v * np));
    }
    if (kernel == ArrivalsSumCrossPower::Kernel::Scalar) {
        for (std::size_t v = 0; v < m; ++v) {
            const Arrival& a = *space.members[v];
            const double* gain = a.getResponse().getGains().data();
            const double* delay = a.getTotalDelay().data();
            const double* phase = a.getInitialPhase().data();
            for (std::size_t k = 0; k < n; ++k) {
                const double theta = bandAngle(freqs[k], delay[k], phase[k]);
                space.cosine[v * np + k] = gain[k] * std::cos(theta);
                space.sine[v * np + k] = gain[k] * std::sin(theta);
            }
        }
    } else {
        space.gainBlocks.resize(m);
        space.delayBlocks.resize(m);
        space.phaseBlocks.resize(m);
        for (std::size_t v = 0; v < m; ++v) {
            const Arrival& a = *space.members[v];
            space.gainBlocks[v] = a.getResponse().getGains().data();
            space.delayBlocks[v] = a.getTotalDelay().data();
            space.phaseBlocks[v] = a.getInitialPhase().data();
        }
        HWY_DYNAMIC_DISPATCH(foldArrivals)(freqs, n, np, space.gainBlocks.data(), space.delayBlocks.data(),
                                           space.phaseBlocks.data(), m, space.cosine.data(), space.sine.data());
    }

    const std::size_t stride = m + BandRows::kRowPadding;
    space.delay.resize(stride);
    space.rowCosine.resize(stride);
    space.rowSine.resize(stride);
    space.rowClass.resize(stride);
    space.order.resize(m);
    if (!allCorrelated)
        space.weights.resize(classes * stride);
    space.previous.resize(m);
    for (std::size_t v = 0; v < m; ++v)
        space.previous[v] = static_cast<std::uint32_t>(v);

    BandRows rows;
    rows.delay = space.delay.data();
    rows.cosine = space.rowCosine.data();
    rows.sine = space.rowSine.data();
    rows.weights = allCorrelated ? nullptr : space.weights.data();
    rows.rowClass = space.rowClass.data();
    rows.stride = stride;
    rows.envelope = reach.values.data();
    rows.limit = reach.limit;

    for (std::size_t k = 0; k < n; ++k) {
        // Order the members by this band's delay, starting from the last band's order,
        // which is nearly right; the row's delays are sorted along with the order. A
        // member without a finite delay has no partner within the envelope in this band.
        std::size_t count = 0;
        for (const std::uint32_t v : space.previous) {
            const double dv = space.delays[v * np + k];
            if (!std::isfinite(dv))
                continue;
            std::size_t p = count++;
            while (p > 0 && space.delay[p - 1] > dv) {
                space.delay[p] = space.delay[p - 1];
                space.order[p] = space.order[p - 1];
                --p;
            }
            space.delay[p] = dv;
            space.order[p] = v;
        }
        if (count == m)
            space.previous.swap(space.order);
        const std::vector<std::uint32_t>& order = count == m ? space.previous : space.order;
        if (count < 2)
            continue;

        for (std::size_t p = 0; p < count; ++p) {
            const std::uint32_t v = order[p];
            space.rowCosine[p] = space.cosine[v * np + k];
            space.rowSine[p] = space.sine[v * np + k];
            space.rowClass[p] = space.memberClass[v];
        }
        for (std::size_t p = count; p < count + BandRows::kRowPadding; ++p) {
            space.delay[p] = std::numeric_limits<double>::infinity();
            space.rowCosine[p] = 0.0;
            space.rowSine[p] = 0.0;
            space.rowClass[p] = 0;
        }
        if (!allCorrelated)
            for (std::size_t c = 0; c < classes; ++c) {
                double* w = space.weights.data() + c * stride;
                for (std::size_t p = 0; p < count + BandRows::kRowPadding; ++p)
                    w[p] = (space.classMasks[c] & space.classMasks[space.rowClass[p]]) != 0 ? 1.0 : 0.0;
            }

        rows.count = count;
        rows.freq = freqs[k];
        const double pairs = kernel == ArrivalsSumCrossPower::Kernel::Scalar
                                 ? sumBandPairsScalar(rows)
                                 : HWY_DYNAMIC_DISPATCH(sumBandPairs)(rows);
        total[k] += 2.0 * pairs;
    }
}

} // namespace

CepstralBasis ArrivalsSumCrossPower::sumArrivals(const std::vector<Arrival>& arrivals) const
{
    return sumWith(arrivals, Kernel::Vector);
}

CepstralBasis ArrivalsSumCrossPower::sumWith(const std::vector<Arrival>& arrivals, Kernel kernel)
{
    CepstralBasis result(Gain::Power, CepstralBasis::Time::Delay);
    if (arrivals.empty())
        return result;
    const CepstralBasis& first = arrivals.front().getResponse();
    const std::size_t n = first.getGains().size();
    if (n == 0 || first.getTimes().empty() || first.getTimes().size() != n)
        return result;
    if (result.getGains().size() != n)
        return result;
    double* total = result.getGains().data();

    // Every arrival's own power in every band.
    for (const Arrival& a : arrivals) {
        const CepstralBasis& ra = a.getResponse();
        if (ra.getGainUnit() == Gain::Magnitude) {
            if (ra.getGains().size() == n) {
                // Through plain pointers the compiler knows the result is not the gains.
                double* HWY_RESTRICT sums = total;
                const double* HWY_RESTRICT gains = ra.getGains().data();
                for (std::size_t k = 0; k < n; ++k)
                    sums[k] += gains[k] * gains[k];
            }
        } else {
            CepstralBasis power(ra);
            CepstralBasis::convert(power, Gain::Power, power.getTimeUnit());
            if (power.getGainUnit() == Gain::Power && power.getGains().size() == n)
                for (std::size_t k = 0; k < n; ++k)
                    total[k] += power.getGains()[k];
        }
    }

    const MemoryBlock<double>& envelope = CepstralBasisTables::autoCorrelationEnvelope(Bandwidth::ThirdOctave);
    if (arrivals.size() > 1 && !envelope.empty())
        addPairs(arrivals, n, envelope, kernel, total);
    return result;
}

const char* ArrivalsSumCrossPower::vectorTarget()
{
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(vectorTargetId)());
}

} // namespace orvale::acoustics
#endif // HWY_ONCE
