#include "src/data/Spl/SplColorAdapter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace orvale;

namespace {

struct ColorCase
{
    int type;
    double low;
    double high;
    double spl;
    int red;
    int green;
    int blue;
};

// Expected colours worked out by hand from the scale's definition. The cool-to-warm
// table truncates to whole components and must match exactly; colours built from
// floating-point components may round either way, so there a difference of 1 is accepted.
const ColorCase kCases[] = {
    // Hue ramp: blue at the bottom, cyan, green, yellow, red at the top of 80..110.
    {3, 80, 110, 80, 0, 0, 255},
    {3, 80, 110, 87.5, 0, 255, 255},
    {3, 80, 110, 95, 0, 255, 0},
    {3, 80, 110, 102.5, 255, 255, 0},
    {3, 80, 110, 110, 255, 0, 0},
    // 106.25 dB: hue 1/12 corrected to G(0.5)/6 = 0.63870/6, green 0.63870 * 255.
    {3, 80, 110, 106.25, 255, 163, 0},
    // Fades over 6 dB: to dark violet below the range, to near-white above it.
    {3, 80, 110, 77, 15, 0, 168},
    {3, 80, 110, 74, 30, 0, 80},
    {3, 80, 110, 20, 30, 0, 80},
    {3, 80, 110, 113, 255, 125, 125},
    {3, 80, 110, 116, 255, 250, 250},
    {3, 80, 110, 140, 255, 250, 250},
    // A degenerate range: a level on it is green.
    {3, 90, 90, 90, 0, 255, 0},

    // Cool-to-warm table over 80..112, so that 1 dB is one 32nd of the range.
    {2, 80, 112, 80, 59, 76, 192},
    {2, 80, 112, 50, 59, 76, 192},
    {2, 80, 112, 96, 221, 221, 221},
    {2, 80, 112, 112, 180, 4, 38},
    {2, 80, 112, 130, 180, 4, 38},
    // Halfway between samples 0 and 1: (63.5, 83, 198) truncated.
    {2, 80, 112, 80.5, 63, 83, 198},
    // Halfway between samples 31 and 32: (186, 22, 42.5) truncated.
    {2, 80, 112, 111.5, 186, 22, 42},
    {2, 90, 90, 70, 221, 221, 221},

    // Grey ramp: black at the bottom, white at the top, mid grey for a degenerate range.
    {1, 80, 110, 70, 0, 0, 0},
    {1, 80, 110, 95, 128, 128, 128},
    {1, 80, 110, 120, 255, 255, 255},
    {1, 90, 90, 50, 128, 128, 128},

    // Cyclic hue of the clamped level: 2000 / 90.0001 = 22.2222, hue 0.2222 -> red
    // 255 * (2 - 6 * 0.2222) = 170; below the range the level counts as 80:
    // 2000 / 80.0001 = 24.99997, hue just under 1 -> red.
    {4, 80, 110, 90, 170, 255, 0},
    {4, 80, 110, 60, 255, 0, 0},

    // Any other type paints magenta.
    {0, 80, 110, 95, 255, 0, 255},
    {5, 80, 110, 95, 255, 0, 255},
};

} // namespace

TEST(SplColorAdapterTest, LevelsToColours)
{
    for (const ColorCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " range " << c.low << ".." << c.high << " level "
                                        << c.spl);
        const SplColorAdapter scale(c.type, c.low, c.high);
        const QColor color = scale.GetColor(c.spl);
        const int tolerance = c.type == SplColorAdapter::kCoolToWarm ? 0 : 1;
        ASSERT_TRUE(color.isValid());
        EXPECT_LE(std::abs(color.red() - c.red), tolerance) << color.red();
        EXPECT_LE(std::abs(color.green() - c.green), tolerance) << color.green();
        EXPECT_LE(std::abs(color.blue() - c.blue), tolerance) << color.blue();
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(SplColorAdapterTest, RangeInWrongOrderIsSwappedAndLogged)
{
    test::LogCapture log;
    SplColorAdapter scale(SplColorAdapter::kHueRamp, 80.0, 110.0);
    EXPECT_FALSE(log.contains("SPL order incorrect"));

    scale.SetSplRange(110.0, 80.0);
    EXPECT_EQ(scale.low(), 80.0);
    EXPECT_EQ(scale.high(), 110.0);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("(E): SPL order incorrect") != std::string::npos; }),
              1);
    // The swapped range is the one painted.
    EXPECT_EQ(scale.GetColor(110.0).rgb(), QColor(255, 0, 0).rgb());

    scale.SetSplRange(60.0, 60.0);
    EXPECT_EQ(scale.low(), 60.0);
    EXPECT_EQ(scale.high(), 60.0);
}
