#pragma once

#include "acoustics/core/CepstralBasis.h"
#include "acoustics/core/FrequencyMask.h"
#include "acoustics/core/MemoryBlock.h"
#include "acoustics/math/Angle.h"
#include "acoustics/math/Vector3T.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace orvale::acoustics {

// The directivity of one driver type: sound pressure magnitude and delay per
// 1/3-octave band on a regular grid of directions in the driver's own frame.
// The driver radiates along +x; the polar angle is measured from +x, the
// azimuth turns about x from +y towards +z.
//
// The data-file reader builds a polar, writes the public fields below, then
// calls setFrequencyMask and setDirectivity; afterwards the polar is only read
// and is shared without locks by the worker threads.
class Polar
{
public:
    // Index into bandTables of band table 2, the on-axis level in dB re 20 uPa.
    static constexpr std::size_t kOnAxisLevelTable = 1;
    // Index into bandTables of band table 4, read by the cluster's gain limit.
    static constexpr std::size_t kGainLimitTable = 3;

    // Number of values of each of the two directivity arrays for a grid of
    // this resolution: bands x polar angles x azimuths. 0 when the resolution
    // is not a positive number or the count does not fit in 32 bits.
    static std::uint32_t directivitySize(math::Angle resolution, unsigned bands);

    // A polar without directivity. Throws std::invalid_argument("Invalid
    // arguments Polar::ctor") unless bands is 28 and the resolution lies
    // between 0.1 and 90 degrees.
    Polar(math::Angle resolution, unsigned bands);
    virtual ~Polar() = default;

    // Sets the band mask of the polar and of every stored cell.
    void setFrequencyMask(FrequencyMask mask);

    // Replaces all cells from the level array (loss in dB; positive lowers the
    // level) and the delay array (seconds), azimuth outermost, band innermost.
    // Arrays of the wrong length, or holding a value that is not finite, are
    // ignored and the polar keeps its previous cells.
    void setDirectivity(MemoryBlock<double> levels, MemoryBlock<double> delays);

    // Magnitude (Pa) and delay per band in a direction, interpolated between
    // the four surrounding grid directions. Throws std::out_of_range when a
    // needed cell is missing (always before setDirectivity has succeeded) or
    // the direction is not finite.
    CepstralBasis getDirectivity(math::Vector3T<double> direction) const;

    const FrequencyMask& getFrequencyMask() const { return m_mask; }
    math::Angle getResolution() const { return m_resolution; }
    unsigned getBandCount() const { return m_bands; }
    std::uint32_t getAzimuthCount() const { return m_azimuthCount; }
    std::uint32_t getPolarAngleCount() const { return m_polarAngleCount; }
    bool hasDirectivity() const { return !m_cells.empty(); }
    // The number by which transducers refer to this polar.
    std::int32_t getId() const { return polarId; }

    // Values stored from the data file.
    std::int32_t polarId = 0;
    std::string firstText;
    std::string secondText;
    std::array<double, 3> extraValues{};
    // Band tables 1 to 8 (bandTables[0] is table 1), one value per band.
    // Table 2 starts at 1.0 in every band, the others at 0.
    std::array<MemoryBlock<double>, 8> bandTables;

private:
    using Column = std::unordered_map<std::uint32_t, CepstralBasis>;

    FrequencyMask m_mask;
    math::Angle m_resolution;
    double m_inverseResolution = 0.0; // 1/degrees
    unsigned m_bands = 0;
    std::uint32_t m_azimuthCount = 0;
    std::uint32_t m_polarAngleCount = 0;
    std::unordered_map<std::uint32_t, Column> m_cells; // azimuth index -> polar-angle index -> cell
};

} // namespace orvale::acoustics
