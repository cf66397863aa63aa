#pragma once

namespace orvale::acoustics {

/// The air between loudspeakers and listeners as the rest of the program sees it:
/// the air absorption switch, the relative humidity (percent) and the temperature (deg C).
/// There is one per process (instance()); every setter goes through set().
class AcousticEnvironment
{
public:
    /// The one environment of the process (the same object as Environment::instance()).
    static AcousticEnvironment& instance();

    virtual bool isAirLossEnabled() const = 0;
    virtual double getHumidity() const = 0;
    virtual double getTemperature() const = 0;
    virtual void setAirLossEnabled(bool enabled) = 0;
    virtual void setHumidity(double humidityPercent) = 0;
    virtual void setTemperature(double temperatureCelsius) = 0;
    /// Stores all three values at once; see Environment::set.
    virtual void set(bool airLoss, double temperatureCelsius, double humidityPercent) = 0;

    virtual ~AcousticEnvironment() = default;

protected:
    AcousticEnvironment() = default;
    AcousticEnvironment(const AcousticEnvironment&) = delete;
    AcousticEnvironment& operator=(const AcousticEnvironment&) = delete;
};

} // namespace orvale::acoustics
