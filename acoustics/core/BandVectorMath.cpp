// Compiled once per vector unit (Highway's foreach_target includes this file again for
// each); the best one for the processor is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "acoustics/core/BandVectorMath.cpp"
#include <hwy/foreach_target.h> // before highway.h
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "acoustics/core/BandVectorMath.h"

#include <algorithm>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace orvale::acoustics::detail::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

/// Applies op to count values of in, whole vectors first, then the rest through a
/// vector's worth of padding (filled with pad, a harmless argument of op).
template <class Op>
void forEachVector(const double* in, double* out, std::size_t count, double pad, Op op)
{
    const hn::ScalableTag<double> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        hn::StoreU(op(d, hn::LoadU(d, in + i)), d, out + i);
    if (i < count) {
        HWY_ALIGN double rest[HWY_MAX_BYTES / sizeof(double)];
        std::fill(rest, rest + lanes, pad);
        std::copy(in + i, in + count, rest);
        hn::Store(op(d, hn::Load(d, rest)), d, rest);
        std::copy(rest, rest + (count - i), out + i);
    }
}

void magnitudesToDecibels(const double* in, double* out, std::size_t count)
{
    forEachVector(in, out, count, 1.0, [](auto d, auto v) {
        return hn::Mul(hn::Set(d, 20.0), hn::Log10(d, v));
    });
}

void multiplyByExp(double* values, const double* exponents, double scale, std::size_t count)
{
    // The exponents pass through the helper; the values they scale are read beside them.
    HWY_ALIGN double factors[64];
    for (std::size_t first = 0; first < count; first += 64) {
        const std::size_t n = std::min<std::size_t>(64, count - first);
        forEachVector(exponents + first, factors, n, 0.0, [scale](auto d, auto a) {
            return hn::Exp(d, hn::Mul(a, hn::Set(d, scale)));
        });
        for (std::size_t i = 0; i < n; ++i)
            values[first + i] *= factors[i];
    }
}

} // namespace orvale::acoustics::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orvale::acoustics::detail {

HWY_EXPORT(magnitudesToDecibels);
HWY_EXPORT(multiplyByExp);

void magnitudesToDecibels(const double* in, double* out, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(magnitudesToDecibels)(in, out, count);
}

void multiplyByExp(double* values, const double* exponents, double scale, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(multiplyByExp)(values, exponents, scale, count);
}

} // namespace orvale::acoustics::detail
#endif // HWY_ONCE
