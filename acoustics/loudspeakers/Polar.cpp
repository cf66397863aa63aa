/*
 * Keeps a driver's directivity as cells keyed by azimuth index and then polar-angle index, and
 * blends the four cells around a direction on request. The constructor fixes the grid counts,
 * setDirectivity fills one cell per grid direction, and getDirectivity looks cells up by the same
 * indices. The on-axis band table is multiplied into the cells while they are built, so it must be
 * filled before setDirectivity; changing it later leaves existing cells as they were. The mask may
 * be set before or after, since setFrequencyMask also updates stored cells.
 */
#include "acoustics/loudspeakers/Polar.h"

#include "acoustics/core/CepstralBasisTables.h"
#include "acoustics/core/Decibel.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace orvale::acoustics {

namespace {

constexpr double kMinResolution = 0.0017453292519943296; // 0.1 degrees
constexpr double kMaxResolution = 1.5707963267948966;    // 90 degrees
constexpr double kReferencePressure = 2e-5;              // Pa

// Number of whole grid steps of resolutionDeg in span degrees. Resolutions are
// stored as 32-bit floats and reach us through a conversion to radians and
// back, so 360 / 1.5 may come out a hair below 240: a quotient within a
// relative 1e-6 of an integer counts as that integer (far above the rounding
// of any float resolution, far below the step to the next count). 0 when the
// resolution is not positive or the count is absurdly large.
std::uint64_t stepCount(double span, double resolutionDeg)
{
    // Written as a negated comparison so that NaN is rejected too; the next test works the same
    // way.
    if (!(resolutionDeg > 0.0))
        return 0;
    const double quotient = span / resolutionDeg;
    // The limit of 4.0e9 keeps the count within 32 bits, whose maximum is 4294967295.
    if (!(quotient < 4.0e9))
        return 0;
    const double nearest = std::nearbyint(quotient);
    if (std::fabs(quotient - nearest) <= 1e-6 * std::max(1.0, quotient))
        return static_cast<std::uint64_t>(nearest);
    // A resolution that does not divide the span drops the partial step: 360 / 7 = 51.43 gives 51.
    return static_cast<std::uint64_t>(std::trunc(quotient));
}

std::uint64_t azimuthCount(double resolutionDeg)
{
    return stepCount(360.0, resolutionDeg);
}

std::uint64_t polarAngleCount(double resolutionDeg)
{
    // Both ends, 0 and 180 degrees, are grid points, hence one more point than steps. Azimuth 360
    // is the same direction as 0 and gets no extra point. At 5 degrees this gives 37 polar angles
    // and 72 azimuths.
    return resolutionDeg > 0.0 ? stepCount(180.0, resolutionDeg) + 1 : 0;
}

bool allFinite(const MemoryBlock<double>& block)
{
    return std::all_of(block.begin(), block.end(), [](double v) { return std::isfinite(v); });
}

// a + (b - a) * f band by band; empty when the blocks are empty or differ in length.
MemoryBlock<double> blend(const MemoryBlock<double>& a, const MemoryBlock<double>& b, double f)
{
    if (a.empty() || a.size() != b.size())
        return {};
    MemoryBlock<double> out(a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        out[k] = a[k] + (b[k] - a[k]) * f;
    return out;
}

} // namespace

std::uint32_t Polar::directivitySize(math::Angle resolution, unsigned bands)
{
    const double degrees = resolution.Degrees();
    // Multiplied in 64 bits so that the range test below sees the large value; 28 bands at 5
    // degrees give 28 x 37 x 72 = 74592.
    const std::uint64_t size = static_cast<std::uint64_t>(bands) * polarAngleCount(degrees) * azimuthCount(degrees);
    if (size > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return static_cast<std::uint32_t>(size);
}

Polar::Polar(math::Angle resolution, unsigned bands)
    : m_resolution(resolution), m_bands(bands)
{
    const double degrees = resolution.Degrees();
    m_inverseResolution = degrees > 0.0 ? 1.0 / degrees : 0.0;
    const std::uint64_t azimuths = azimuthCount(degrees);
    const std::uint64_t polarAngles = polarAngleCount(degrees);
    m_azimuthCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(azimuths, std::numeric_limits<std::uint32_t>::max()));
    m_polarAngleCount =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(polarAngles, std::numeric_limits<std::uint32_t>::max()));

    // A NaN resolution fails both comparisons and so ends in the exception below.
    const bool validResolution = resolution.Radians() >= kMinResolution && resolution.Radians() <= kMaxResolution;
    const bool validBands = bands != 0 && bands == CepstralBasisTables::freqs(Bandwidth::ThirdOctave).size();
    if (!validResolution || !validBands || m_azimuthCount == 0 || m_polarAngleCount == 0)
        throw std::invalid_argument("Invalid arguments Polar::ctor");

    for (std::size_t t = 0; t < bandTables.size(); ++t)
        bandTables[t] = MemoryBlock<double>(bands, t == kOnAxisLevelTable ? 1.0 : 0.0);
}

void Polar::setFrequencyMask(FrequencyMask mask)
{
    // New cells receive m_mask in setDirectivity, so an equal mask means the stored cells already
    // carry it.
    if (mask == m_mask)
        return;
    m_mask = mask;
    for (auto& [azimuth, column] : m_cells)
        for (auto& [polarAngle, cell] : column)
            cell.setMask(m_mask);
}

void Polar::setDirectivity(MemoryBlock<double> levels, MemoryBlock<double> delays)
{
    const std::size_t expected = directivitySize(m_resolution, m_bands);
    if (levels.size() != delays.size() || levels.size() != expected)
        return;
    const MemoryBlock<double>& onAxis = bandTables[kOnAxisLevelTable];
    // An on-axis table of another length turns scaling off, and the cells then hold plain linear
    // factors instead of pressures.
    const bool scaleByOnAxis = onAxis.size() == m_bands;
    // All checks come before the cells are cleared, so a rejected call leaves the old directivity
    // in place.
    if (!allFinite(levels) || !allFinite(delays) || (scaleByOnAxis && !allFinite(onAxis)))
        return;

    m_cells.clear();

    // Reference pressures of the bands from the on-axis levels.
    MemoryBlock<double> reference = onAxis;
    Decibel::DecibelToMagnitude(reference.data(), reference.size(), kReferencePressure);

    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < m_azimuthCount; ++i)
    {
        Column& column = m_cells[i];
        for (std::uint32_t j = 0; j < m_polarAngleCount; ++j)
        {
            // Band k of cell (i, j) sits at (i * m_polarAngleCount + j) * m_bands + k. At 5
            // degrees and 28 bands, cell (1, 2) starts at (37 + 2) * 28 = 1092.
            MemoryBlock<double> gains(levels.data() + offset, m_bands);
            MemoryBlock<double> times(delays.data() + offset, m_bands);
            offset += m_bands;
            // The input is a loss, so the sign is flipped before conversion: a loss of 6 dB
            // becomes a factor of about 0.5, which halves the on-axis pressure.
            for (double& g : gains)
                g = -g;
            Decibel::DecibelToMagnitude(gains.data(), gains.size(), 1.0);
            if (scaleByOnAxis)
                for (std::size_t k = 0; k < m_bands; ++k)
                    gains[k] *= reference[k];
            column.insert_or_assign(
                j, CepstralBasis(gains, times, CepstralBasis::Gain::Magnitude, CepstralBasis::Time::Delay, m_mask));
        }
    }
}

CepstralBasis Polar::getDirectivity(math::Vector3T<double> v) const
{
    // A NaN would otherwise reach the conversions to integer indices below, where the result is
    // undefined.
    if (!v.IsFinite())
        throw std::out_of_range("Polar::getDirectivity: direction is not finite");

    // Azimuth about the x axis, 0 to 360 degrees.
    double phi = std::fmod(std::atan2(v.z, v.y), math::kTwoPi);
    // atan2 gives -180 to 180 degrees; the negative half is moved up, so -90 becomes 270.
    if (phi < 0.0)
        phi += math::kTwoPi;
    phi = std::clamp(phi * math::kRadToDeg, 0.0, 360.0);

    // Polar angle from the x axis, 0 to 180 degrees; a zero vector looks sideways.
    const double length = v.Length();
    double cosTheta = (v.x == 0.0 || length == 0.0) ? 0.0 : v.x / length;
    // Rounding can push the ratio just past 1, for which acos returns NaN.
    cosTheta = std::clamp(cosTheta, -1.0, 1.0);
    const double theta = std::clamp(std::acos(cosTheta) * math::kRadToDeg, 0.0, 180.0);

    const double p = phi * m_inverseResolution;
    const double t = theta * m_inverseResolution;
    const auto i = static_cast<std::uint32_t>(p);
    const auto j = static_cast<std::uint32_t>(t);

    // Azimuth wraps around. At 5 degrees, phi = 357 gives p = 71.4, so i0 = 71, i1 = 72 - 72 = 0
    // and b = 0.4.
    const std::uint32_t i0 = i >= m_azimuthCount ? i - m_azimuthCount : i;
    const std::uint32_t i1 = i + 1 >= m_azimuthCount ? i + 1 - m_azimuthCount : i + 1;
    const std::uint32_t lastPolar = m_polarAngleCount == 0 ? 0 : m_polarAngleCount - 1;
    // The polar angle does not wrap but stops at the last row: theta = 180 at 5 degrees gives j0 =
    // j1 = 36.
    const std::uint32_t j0 = std::min(j, lastPolar);
    const std::uint32_t j1 = std::min(j + 1, lastPolar);

    const double a = t - j0; // along the polar angle
    // Taken from i, not i0: after a wrap from 72 to 0, p - i0 would be 72 instead of a fraction.
    const double b = p - i;  // along the azimuth (unwrapped index)

    // These references point into m_cells, so setDirectivity must not run while a lookup is in
    // progress.
    const CepstralBasis& c00 = m_cells.at(i0).at(j0);
    const CepstralBasis& c01 = m_cells.at(i0).at(j1);
    const CepstralBasis& c10 = m_cells.at(i1).at(j0);
    const CepstralBasis& c11 = m_cells.at(i1).at(j1);

    auto interpolate = [&](const MemoryBlock<double>& v00, const MemoryBlock<double>& v01,
                           const MemoryBlock<double>& v10, const MemoryBlock<double>& v11) {
        if (v00.empty() || v01.size() != v00.size() || v10.size() != v00.size() || v11.size() != v00.size())
            return MemoryBlock<double>();
        // Blends along the polar angle at each of the two azimuths, then between the azimuths; a =
        // b = 0 returns the values of c00.
        const MemoryBlock<double> g = blend(v00, v01, a);
        const MemoryBlock<double> h = blend(v10, v11, a);
        return blend(g, h, b);
    };

    const MemoryBlock<double> gains = interpolate(c00.getGains(), c01.getGains(), c10.getGains(), c11.getGains());
    const MemoryBlock<double> times = interpolate(c00.getTimes(), c01.getTimes(), c10.getTimes(), c11.getTimes());
    // setDirectivity gives every cell the same units, so those of one corner hold for all four.
    return CepstralBasis(gains, times, c00.getGainUnit(), c00.getTimeUnit());
}

} // namespace orvale::acoustics
