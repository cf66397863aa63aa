#include "acoustics/core/Environment.h"

#include "acoustics/core/FrequencyBands.h"
#include "acoustics/core/PropChangeListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <vector>

using namespace orvale::acoustics;

namespace {

struct Recorder : PropChangeListener
{
    std::vector<PropChange::ChangeType> seen;
    void onPropChange(PropChange::ChangeType t) override { seen.push_back(t); }
};

// Puts the process-wide environment back to its initial state and listens to it.
class EnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Environment::instance().set(false, 22.0, 50.0);
        Environment::instance().addListener(&recorder);
    }
    void TearDown() override
    {
        Environment::instance().removeListener(&recorder);
        Environment::instance().set(false, 22.0, 50.0);
    }
    Recorder recorder;
};

// ISO 9613-1, equations (3) to (5) and (B.1), at the reference pressure: attenuation in
// dB per metre, written out independently of the engine's arrangement.
double isoAttenuation(double f, double celsius, double relativeHumidity)
{
    const double T = celsius + 273.15, T0 = 293.15, T01 = 273.16;
    const double psatOverPr = std::pow(10.0, -6.8346 * std::pow(T01 / T, 1.261) + 4.6151);
    const double h = relativeHumidity * psatOverPr;
    const double frO = 24.0 + 4.04e4 * h * (0.02 + h) / (0.391 + h);
    const double frN = std::sqrt(T0 / T) * (9.0 + 280.0 * h * std::exp(-4.170 * (std::cbrt(T0 / T) - 1.0)));
    const double classical = 1.84e-11 * std::sqrt(T / T0);
    const double relax = std::pow(T0 / T, 2.5) * (0.01275 * std::exp(-2239.1 / T) * frO / (frO * frO + f * f) +
                                                  0.1068 * std::exp(-3352.0 / T) * frN / (frN * frN + f * f));
    return 8.686 * f * f * (classical + relax);
}

} // namespace

TEST_F(EnvironmentTest, InitialStateAndInstances)
{
    Environment& env = Environment::instance();
    EXPECT_EQ(&AcousticEnvironment::instance(), static_cast<AcousticEnvironment*>(&env));
    EXPECT_FALSE(env.isAirLossEnabled());
    EXPECT_EQ(env.getTemperature(), 22.0);
    EXPECT_EQ(env.getHumidity(), 50.0);
    EXPECT_NEAR(env.getSpeedOfSound(), 345.287, 0.0005);
    EXPECT_DOUBLE_EQ(env.getSpeedOfSoundInv(), 1.0 / env.getSpeedOfSound());
    EXPECT_TRUE(env.getAirLossCoefficients(Bandwidth::ThirdOctave).empty());
}

TEST_F(EnvironmentTest, SettersNotifyOnlyEffectiveChanges)
{
    Environment& env = Environment::instance();
    env.set(false, 22.0, 50.0);
    EXPECT_TRUE(recorder.seen.empty());

    env.setHumidity(150.0);
    EXPECT_EQ(env.getHumidity(), 100.0);
    env.setHumidity(-3.0);
    EXPECT_EQ(env.getHumidity(), 0.0);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0], PropChange::EnvironmentChanged);

    const double speed = env.getSpeedOfSound();
    recorder.seen.clear();
    env.setAirLossEnabled(true);
    EXPECT_TRUE(env.isAirLossEnabled());
    EXPECT_EQ(env.getSpeedOfSound(), speed);
    EXPECT_EQ(recorder.seen, std::vector<PropChange::ChangeType>{PropChange::EnvironmentChanged});
    env.setAirLossEnabled(true);
    EXPECT_EQ(recorder.seen.size(), 1u);

    env.setTemperature(30.0);
    EXPECT_EQ(env.getTemperature(), 30.0);
    EXPECT_TRUE(env.isAirLossEnabled()); // the other values are kept
    EXPECT_EQ(env.getHumidity(), 0.0);
    EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST_F(EnvironmentTest, UnusableValuesKeepTheSpeedOfSoundUsable)
{
    Environment& env = Environment::instance();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    env.set(false, nan, nan);
    EXPECT_EQ(env.getTemperature(), 22.0);
    EXPECT_EQ(env.getHumidity(), 50.0);
    EXPECT_TRUE(recorder.seen.empty());
    env.set(false, std::numeric_limits<double>::infinity(), 50.0);
    EXPECT_EQ(env.getTemperature(), 22.0);

    // below absolute zero the formula has no value: the fallback speed is used and the
    // air loss cannot be computed (no air loss rather than NaN)
    env.set(true, -300.0, 50.0);
    EXPECT_EQ(env.getSpeedOfSound(), 345.0023086009498);
    EXPECT_EQ(env.getSpeedOfSoundInv(), 0.0028985313288342647);
    EXPECT_TRUE(env.getAirLossCoefficients(Bandwidth::ThirdOctave).empty());
}

TEST_F(EnvironmentTest, AirLossCoefficientsFollowIso9613)
{
    Environment& env = Environment::instance();
    env.set(true, 20.0, 50.0);
    const MemoryBlock<double> c = env.getAirLossCoefficients(Bandwidth::ThirdOctave);
    ASSERT_EQ(c.size(), 28u);
    // ISO 9613-1 Table 1, 20 deg C, 50 %: 4.66 dB/km at 1 kHz, 29.7 at 4 kHz; 0.365 dB/m at 16 kHz
    EXPECT_NEAR(c[15], -0.00466, 0.00001);
    EXPECT_NEAR(c[21], -0.0297, 0.0001);
    EXPECT_NEAR(c[27], -0.365, 0.001);
    const auto& nominal = getBandTable().at(Bandwidth::ThirdOctave).nominalCenters;
    for (int k = 0; k < 28; ++k) {
        EXPECT_LT(c[k], 0.0);
        EXPECT_NEAR(c[k], -isoAttenuation(nominal[k], 20.0, 50.0), 1e-9 * std::fabs(c[k])) << k;
    }
    // every bandwidth gets the same 28 one-third-octave values
    EXPECT_EQ(env.getAirLossCoefficients(Bandwidth::Octave), c);
    EXPECT_EQ(env.getAirLossCoefficients(Bandwidth::VocalBands), c);

    // a change empties the cache: new values for the new air
    env.setHumidity(20.0);
    const MemoryBlock<double> dry = env.getAirLossCoefficients(Bandwidth::Octave);
    ASSERT_EQ(dry.size(), 28u);
    EXPECT_NEAR(dry[24], -isoAttenuation(8000.0, 20.0, 20.0), 1e-12);

    env.setAirLossEnabled(false);
    EXPECT_TRUE(env.getAirLossCoefficients(Bandwidth::ThirdOctave).empty());
}

TEST(AirModelTest, AirLossFunctionAtOtherConditionsAndBadInput)
{
    const double freqs[] = {63.0, 1000.0, 4000.0, 12500.0, 0.0};
    double out[5] = {};
    for (const auto& [t, h] : {std::pair{10.0, 70.0}, std::pair{30.0, 20.0}, std::pair{-10.0, 90.0}}) {
        ASSERT_TRUE(calcAirLossCoefficients(freqs, out, 5, t, h));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], -isoAttenuation(freqs[i], t, h), 1e-9 * std::fabs(out[i])) << t << " " << freqs[i];
        EXPECT_EQ(out[4], 0.0);
    }
    // dry air still absorbs (classical and nitrogen terms)
    ASSERT_TRUE(calcAirLossCoefficients(freqs, out, 5, 20.0, 0.0));
    EXPECT_LT(out[3], 0.0);

    double untouched[2] = {7.0, 7.0};
    EXPECT_FALSE(calcAirLossCoefficients(freqs, untouched, 0, 20.0, 50.0));
    EXPECT_FALSE(calcAirLossCoefficients(nullptr, untouched, 2, 20.0, 50.0));
    EXPECT_FALSE(calcAirLossCoefficients(freqs, nullptr, 2, 20.0, 50.0));
    EXPECT_FALSE(calcAirLossCoefficients(freqs, untouched, 2, std::numeric_limits<double>::quiet_NaN(), 50.0));
    EXPECT_FALSE(calcAirLossCoefficients(freqs, untouched, 2, -273.15, 50.0));
    EXPECT_EQ(untouched[0], 7.0);
}

TEST(AirModelTest, SpeedOfSound)
{
    // dry air: the engine's formula exactly, and the ideal-gas value sqrt(gamma R T / M)
    // (gamma 1.4, R 8.314462618 J/(mol K), M 0.0289647 kg/mol) within 0.3 m/s
    for (double t : {-20.0, 0.0, 22.0, 35.0}) {
        const double T = t + 273.15;
        EXPECT_EQ(calcSpeedOfSound(t, 0.0), 331.45 * std::sqrt(T / 273.15));
        EXPECT_NEAR(calcSpeedOfSound(t, 0.0), std::sqrt(1.4 * 8.314462618 * T / 0.0289647), 0.3) << t;
    }
    EXPECT_NEAR(calcSpeedOfSound(22.0, 0.0), 344.539, 0.0005);
    EXPECT_NEAR(calcSpeedOfSound(22.0, 50.0), 345.287, 0.0005);

    // humid air as an ideal mixture of air and water vapour: vapour pressure by the Magnus
    // formula, molar mass 29 - 11 x, and gamma from the heat capacities 7/2 R and 4 R
    for (const auto& [t, h] : {std::pair{15.0, 60.0}, std::pair{22.0, 50.0}, std::pair{28.0, 90.0}}) {
        const double p = 610.94 * std::exp(17.625 * t / (t + 243.04));
        const double x = h / 100.0 * p / 101325.0;
        const double gamma = (3.5 * (1 - x) + 4.0 * x) / (2.5 * (1 - x) + 3.0 * x);
        const double m = 0.0289647 * (1 - x) + 0.01801528 * x;
        const double dryModel = std::sqrt(1.4 * 8.314462618 * (t + 273.15) / 0.0289647);
        const double humidModel = std::sqrt(gamma * 8.314462618 * (t + 273.15) / m);
        // compare the humidity correction, which does not depend on the dry constant; the
        // engine interpolates the vapour pressure linearly in a coarse table, which may
        // differ from the Magnus formula by a few per cent
        const double correction = humidModel - dryModel;
        EXPECT_NEAR(calcSpeedOfSound(t, h) - calcSpeedOfSound(t, 0.0), correction, 0.04 * correction) << t << " " << h;
        EXPECT_GT(calcSpeedOfSound(t, h), calcSpeedOfSound(t, 0.0));
    }
    // the vapour table is extrapolated below 5 and above 40 deg C
    EXPECT_GT(calcSpeedOfSound(45.0, 50.0), calcSpeedOfSound(45.0, 0.0));
    EXPECT_GT(calcSpeedOfSound(0.0, 50.0), calcSpeedOfSound(0.0, 0.0));
}

namespace {

// A listener whose reaction needs a worker's read of the air model before it can return,
// as a reaction that waits for calculation work would. The wait is bounded, so a read
// that is held up by the notification shows as a failure, not as a hang.
struct WaitsForAReaderOnAnotherThread : PropChangeListener
{
    std::thread reader;
    std::promise<std::pair<double, std::size_t>> read;
    bool readInTime = false;
    double speedOfSound = 0.0;
    std::size_t coefficientCount = 0;

    void onPropChange(PropChange::ChangeType) override
    {
        if (reader.joinable())
            return;
        auto future = read.get_future();
        reader = std::thread([this] {
            Environment& env = Environment::instance();
            read.set_value({env.getSpeedOfSound(), env.getAirLossCoefficients(Bandwidth::ThirdOctave).size()});
        });
        readInTime = future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (readInTime)
            std::tie(speedOfSound, coefficientCount) = future.get();
    }
};

} // namespace

TEST_F(EnvironmentTest, OtherThreadsReadTheNewAirWhileTheChangeIsBeingNotified)
{
    WaitsForAReaderOnAnotherThread listener;
    Environment& env = Environment::instance();
    env.addListener(&listener);
    env.set(true, 30.0, 0.0);
    env.removeListener(&listener);
    ASSERT_TRUE(listener.reader.joinable());
    listener.reader.join();

    ASSERT_TRUE(listener.readInTime);
    // Dry air at 30 deg C: 331.45 m/s scaled by the square root of the absolute temperature ratio.
    EXPECT_NEAR(listener.speedOfSound, 331.45 * std::sqrt(303.15 / 273.15), 1e-9);
    EXPECT_EQ(listener.coefficientCount, 28u);
}
