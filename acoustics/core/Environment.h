#pragma once

#include "acoustics/core/AcousticEnvironment.h"
#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/MemoryBlock.h"
#include "acoustics/core/PropChange.h"

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace orvale::acoustics {

/// Speed of sound in m/s in air of the given temperature (deg C) and relative humidity
/// (percent): 331.45 sqrt(T / 273.15) for dry air, corrected for the water vapour's molar
/// mass and heat capacity ratio.
double calcSpeedOfSound(double temperatureCelsius, double humidityPercent);

/// Air absorption by ISO 9613-1 at the reference pressure, in dB per metre as negative
/// numbers, for count frequencies (Hz). False (output untouched) for a count of 0, a
/// missing array, a non-finite temperature or humidity, or a temperature at or below
/// absolute zero.
bool calcAirLossCoefficients(const double* freqs, double* out, std::size_t count, double temperatureCelsius,
                             double humidityPercent);

/// The process-wide air model. Every effective change is announced to the change
/// listeners with EnvironmentChanged, on the changing thread, once the new values are
/// stored and the values lock is released again.
class Environment : public AcousticEnvironment, public PropChange
{
public:
    /// The one environment, created on first use (22 deg C, 50 %, air loss off).
    static Environment& instance();

    bool isAirLossEnabled() const override;
    double getHumidity() const override;
    double getTemperature() const override;
    void setAirLossEnabled(bool enabled) override;
    void setHumidity(double humidityPercent) override;
    void setTemperature(double temperatureCelsius) override;

    /// Clamps the humidity to 0 ... 100; recomputes the speed of sound when temperature or
    /// humidity changed; empties the coefficient cache and notifies when anything changed.
    /// A NaN humidity or a non-finite temperature leaves that stored value as it is.
    void set(bool airLoss, double temperatureCelsius, double humidityPercent) override;

    /// Speed of sound in m/s and its inverse in s/m.
    double getSpeedOfSound() const;
    double getSpeedOfSoundInv() const;

    /// A copy of the 28 one-third-octave air loss coefficients (dB per metre, negative),
    /// cached under the requested bandwidth; empty when air loss is off or the
    /// coefficients cannot be computed.
    MemoryBlock<double> getAirLossCoefficients(Bandwidth bandwidth);

private:
    Environment();

    /// Stores the values as set describes, under the values lock held by the caller;
    /// true when anything changed.
    bool store(bool airLoss, double temperatureCelsius, double humidityPercent);

    mutable std::recursive_timed_mutex m_mutex;
    bool m_airLoss = false;
    double m_humidity = 0.0;
    double m_temperature = 0.0;
    double m_speedOfSound = 0.0;
    double m_speedOfSoundInv = 0.0;
    std::unordered_map<Bandwidth, MemoryBlock<double>> m_airLossCache;
};

} // namespace orvale::acoustics
