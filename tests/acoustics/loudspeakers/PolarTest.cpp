#include "acoustics/loudspeakers/Polar.h"
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace orvale;
using namespace orvale::acoustics;

namespace {

using math::kDegToRad;
constexpr unsigned kBands = 28;

math::Angle degrees(double d)
{
    return math::Angle(d * kDegToRad);
}

// A 5 degree grid (72 azimuths x 37 polar angles) whose delays are linear in
// the grid indices, so that bilinear interpolation reproduces them exactly:
// delay(i, j, k) = 1e-3 * (i + 2 j) + 1e-5 * k seconds. The levels are
// 0.1 * i + 0.2 * j + 0.01 * k dB of loss.
class PolarGridTest : public testing::Test
{
protected:
    static constexpr unsigned kAzimuths = 72;
    static constexpr unsigned kPolarAngles = 37;

    static double delay(double i, double j, unsigned k) { return 1e-3 * (i + 2 * j) + 1e-5 * k; }
    static double loss(unsigned i, unsigned j, unsigned k) { return 0.1 * i + 0.2 * j + 0.01 * k; }

    void SetUp() override
    {
        MemoryBlock<double> levels(kAzimuths * kPolarAngles * kBands);
        MemoryBlock<double> delays(levels.size());
        for (unsigned i = 0; i < kAzimuths; ++i)
            for (unsigned j = 0; j < kPolarAngles; ++j)
                for (unsigned k = 0; k < kBands; ++k)
                {
                    const std::size_t at = (i * kPolarAngles + j) * kBands + k;
                    levels[at] = loss(i, j, k);
                    delays[at] = delay(i, j, k);
                }
        polar.bandTables[Polar::kOnAxisLevelTable].fill(94.0);
        polar.setDirectivity(levels, delays);
        ASSERT_TRUE(polar.hasDirectivity());
    }

    // Magnitude of a grid cell by hand: 10^(-loss/20) times the pressure of
    // 94 dB re 20 uPa.
    static double magnitude(unsigned i, unsigned j, unsigned k)
    {
        return std::pow(10.0, -loss(i, j, k) / 20.0) * 2e-5 * std::pow(10.0, 94.0 / 20.0);
    }

    Polar polar{degrees(5.0), kBands};
};

} // namespace

TEST(PolarTest, ConstructorChecksResolutionAndBands)
{
    struct Case { double resolutionDeg; unsigned bands; bool valid; };
    const Case cases[] = {
        {0.05, 28, false}, {91.0, 28, false}, {0.0, 28, false}, {-5.0, 28, false},
        {5.0, 24, false},  {5.0, 0, false},   {0.1, 28, true},  {90.0, 28, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.resolutionDeg << " deg, " << c.bands << " bands");
        if (c.valid)
            EXPECT_NO_THROW(Polar(degrees(c.resolutionDeg), c.bands));
        else
        {
            try
            {
                Polar polar(degrees(c.resolutionDeg), c.bands);
                ADD_FAILURE() << "no exception";
            }
            catch (const std::invalid_argument& e)
            {
                EXPECT_STREQ(e.what(), "Invalid arguments Polar::ctor");
            }
        }
    }
    EXPECT_THROW(Polar(math::Angle(std::numeric_limits<double>::quiet_NaN()), 28), std::invalid_argument);
}

TEST(PolarTest, NewPolarState)
{
    Polar polar(degrees(5.0), 28);
    EXPECT_EQ(polar.getAzimuthCount(), 72u);
    EXPECT_EQ(polar.getPolarAngleCount(), 37u);
    EXPECT_EQ(Polar::directivitySize(degrees(5.0), 28), 74592u);
    EXPECT_EQ(polar.getFrequencyMask(), FrequencyMask());
    for (std::size_t t = 0; t < polar.bandTables.size(); ++t)
    {
        ASSERT_EQ(polar.bandTables[t].size(), 28u);
        EXPECT_EQ(polar.bandTables[t][27], t == 1 ? 1.0 : 0.0) << "table " << t + 1;
    }
    EXPECT_FALSE(polar.hasDirectivity());
    EXPECT_THROW(polar.getDirectivity(math::Vec3(1, 0, 0)), std::out_of_range);
}

TEST(PolarTest, GridCountsOfResolutionsStoredAsFloats)
{
    // The data file stores the resolution in degrees as a 32-bit float and the
    // reader turns it into radians; the grid must still have the whole count.
    struct Case { float resolutionDeg; std::uint32_t azimuths; std::uint32_t polarAngles; };
    const Case cases[] = {
        {0.1f, 3600, 1801}, {1.5f, 240, 121}, {2.5f, 144, 73}, {3.0f, 120, 61},
        {6.0f, 60, 31},     {7.5f, 48, 25},   {12.0f, 30, 16}, {90.0f, 4, 3},
        {7.0f, 51, 26}, // not a divisor of 360: whole steps only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resolutionDeg);
        const math::Angle resolution(static_cast<double>(c.resolutionDeg) * kDegToRad);
        EXPECT_EQ(Polar::directivitySize(resolution, 28), 28u * c.azimuths * c.polarAngles);
        const Polar polar(resolution, 28);
        EXPECT_EQ(polar.getAzimuthCount(), c.azimuths);
        EXPECT_EQ(polar.getPolarAngleCount(), c.polarAngles);
    }
}

TEST(PolarTest, DirectivitySizeOfUnusableResolutionsIsZero)
{
    EXPECT_EQ(Polar::directivitySize(math::Angle(0.0), 28), 0u);
    EXPECT_EQ(Polar::directivitySize(math::Angle(-0.1), 28), 0u);
    EXPECT_EQ(Polar::directivitySize(math::Angle(std::numeric_limits<double>::quiet_NaN()), 28), 0u);
    EXPECT_EQ(Polar::directivitySize(math::Angle(1e-12), 28), 0u); // far too many values for 32 bits
    EXPECT_EQ(Polar::directivitySize(degrees(5.0), 0), 0u);
}

TEST_F(PolarGridTest, GridDirectionsReturnTheirCells)
{
    struct Case { math::Vec3 direction; unsigned i, j; };
    const Case cases[] = {
        {math::Vec3(1, 0, 0), 0, 0},    // on axis
        {math::Vec3(0, 1, 0), 0, 18},   // theta 90, phi 0
        {math::Vec3(0, 0, 1), 18, 18},  // theta 90, phi 90
        {math::Vec3(-1, 0, 0), 0, 36},  // straight behind
        {math::Vec3(0, 0, 0), 0, 18},   // a zero vector looks sideways
        {math::Vec3(0, -2, 0), 36, 18}, // phi 180
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction);
        const CepstralBasis r = polar.getDirectivity(c.direction);
        ASSERT_EQ(r.getGains().size(), kBands);
        ASSERT_EQ(r.getTimes().size(), kBands);
        for (unsigned k : {0u, 13u, 27u})
        {
            EXPECT_NEAR(r.getGains()[k], magnitude(c.i, c.j, k), 1e-12);
            EXPECT_NEAR(r.getTimes()[k], delay(c.i, c.j, k), 1e-15);
        }
        EXPECT_EQ(r.getGainUnit(), CepstralBasis::Gain::Magnitude);
        EXPECT_EQ(r.getTimeUnit(), CepstralBasis::Time::Delay);
    }
}

TEST_F(PolarGridTest, InterpolatesBetweenGridDirections)
{
    // Halfway between azimuths 1 and 2 (7.5 degrees) at the grid polar angle 90.
    const double phi = 7.5 * kDegToRad;
    const CepstralBasis mid = polar.getDirectivity(math::Vec3(0, std::cos(phi), std::sin(phi)));
    for (unsigned k : {0u, 27u})
    {
        EXPECT_NEAR(mid.getGains()[k], (magnitude(1, 18, k) + magnitude(2, 18, k)) / 2, 1e-12);
        EXPECT_NEAR(mid.getTimes()[k], (delay(1, 18, k) + delay(2, 18, k)) / 2, 1e-12);
    }

    // Any direction off the grid: the delays are linear in the grid coordinates.
    const double theta = 33.0 * kDegToRad;
    const double phi2 = 123.0 * kDegToRad;
    const math::Vec3 v(std::cos(theta), std::sin(theta) * std::cos(phi2), std::sin(theta) * std::sin(phi2));
    const CepstralBasis r = polar.getDirectivity(v);
    EXPECT_NEAR(r.getTimes()[5], delay(123.0 / 5, 33.0 / 5, 5), 1e-12);
}

TEST_F(PolarGridTest, AzimuthWrapsAroundTheSeam)
{
    // At 359 degrees the cell lies between azimuth 71 (355) and azimuth 0 (360),
    // 80 % of the way towards azimuth 0.
    const double phi = 359.0 * kDegToRad;
    const CepstralBasis r = polar.getDirectivity(math::Vec3(0, std::cos(phi), std::sin(phi)));
    const double expected = delay(71, 18, 3) + (delay(0, 18, 3) - delay(71, 18, 3)) * 0.8;
    EXPECT_NEAR(r.getTimes()[3], expected, 1e-12);
}

TEST_F(PolarGridTest, MaskIsKeptByThePolarNotByTheAnswers)
{
    polar.setFrequencyMask(FrequencyMask(0x7u));
    EXPECT_EQ(polar.getFrequencyMask().bits(), 0x7u);
    EXPECT_EQ(polar.getDirectivity(math::Vec3(1, 0, 0)).getMask(), FrequencyMask());
}

TEST_F(PolarGridTest, BadDirectivityArraysAreIgnored)
{
    const MemoryBlock<double> before = polar.getDirectivity(math::Vec3(1, 0, 0)).getGains();
    const std::size_t size = Polar::directivitySize(degrees(5.0), 28);

    polar.setDirectivity(MemoryBlock<double>(size - 1, 3.0), MemoryBlock<double>(size - 1));
    polar.setDirectivity(MemoryBlock<double>(size, 3.0), MemoryBlock<double>(size + 1));
    MemoryBlock<double> withNan(size, 3.0);
    withNan[size / 2] = std::numeric_limits<double>::quiet_NaN();
    polar.setDirectivity(withNan, MemoryBlock<double>(size));

    EXPECT_EQ(polar.getDirectivity(math::Vec3(1, 0, 0)).getGains(), before);
    EXPECT_THROW(polar.getDirectivity(math::Vec3(std::numeric_limits<double>::quiet_NaN(), 0, 1)),
                 std::out_of_range);
}

TEST(PolarTest, LevelIsScaledByTheOnAxisLevel)
{
    Polar polar(degrees(90.0), 28);
    polar.bandTables[Polar::kOnAxisLevelTable].fill(94.0);
    const std::size_t size = Polar::directivitySize(degrees(90.0), 28);
    polar.setDirectivity(MemoryBlock<double>(size, 6.0), MemoryBlock<double>(size));

    // 6 dB of loss is a factor 0.501187; 94 dB re 20 uPa is 1.002374 Pa.
    const CepstralBasis r = polar.getDirectivity(math::Vec3(1, 0, 0));
    EXPECT_NEAR(r.getGains()[0], 0.501187234 * 1.002374467, 1e-8);

    // Without a full on-axis table the magnitudes are relative.
    polar.bandTables[Polar::kOnAxisLevelTable] = MemoryBlock<double>();
    polar.setDirectivity(MemoryBlock<double>(size, 6.0), MemoryBlock<double>(size));
    EXPECT_NEAR(polar.getDirectivity(math::Vec3(1, 0, 0)).getGains()[0], 0.501187234, 1e-8);
}
