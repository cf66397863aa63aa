#include "acoustics/core/BandVectorMath.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <string>
#include <vector>

using namespace orvale::acoustics;

namespace {

/// Values over the range the engine meets (and far beyond it), count of them.
std::vector<double> spread(std::size_t count, double from, double to)
{
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = from * std::pow(to / from, count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0);
    return values;
}

} // namespace

// Against the standard library, for counts that fill no vector, some vectors exactly and
// some vectors plus a rest, in place and into another array, on every vector unit that
// this processor has and the build compiled.
TEST(BandVectorMathTest, DecibelsAndExponentialsAgreeWithTheStandardLibrary)
{
    auto checkAll = [](const std::string& on) {
        for (std::size_t count : {1u, 3u, 4u, 7u, 8u, 28u, 29u, 100u}) {
            const std::vector<double> magnitudes = spread(count, 2.220446049250313e-16, 1e300);
            std::vector<double> out(count, -1.0);
            detail::magnitudesToDecibels(magnitudes.data(), out.data(), count);
            std::vector<double> inPlace = magnitudes;
            detail::magnitudesToDecibels(inPlace.data(), inPlace.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const double expected = 20.0 * std::log10(magnitudes[i]);
                EXPECT_NEAR(out[i], expected, 1e-14 * std::fabs(expected) + 1e-15) << on << ", " << count << " values, " << i;
                EXPECT_EQ(inPlace[i], out[i]) << on << ", " << count << " values, " << i;
            }

            // Air loss: negative exponents per metre over distances from 1 cm to 2 km.
            const std::vector<double> exponents = spread(count, -1e-5, -0.5);
            for (double distance : {0.01, 1.0, 37.5, 2000.0}) {
                std::vector<double> values = spread(count, 0.5, 3.0);
                const std::vector<double> before = values;
                detail::multiplyByExp(values.data(), exponents.data(), distance, count);
                for (std::size_t i = 0; i < count; ++i) {
                    const double expected = before[i] * std::exp(exponents[i] * distance);
                    EXPECT_NEAR(values[i], expected, 1e-15 * std::fabs(expected) + 1e-300)
                        << on << ", " << count << " values, distance " << distance << ", " << i;
                }
            }
        }
        // 0 dB at magnitude 1, -20 dB at a tenth.
        double one = 1.0, tenth = 0.1;
        detail::magnitudesToDecibels(&one, &one, 1);
        detail::magnitudesToDecibels(&tenth, &tenth, 1);
        EXPECT_NEAR(one, 0.0, 1e-15) << on;
        EXPECT_NEAR(tenth, -20.0, 1e-13) << on;
    };
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        checkAll(hwy::TargetName(target));
    }
    hwy::SetSupportedTargetsForTest(0); // back to what the processor has
}
