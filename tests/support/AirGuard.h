#pragma once

// Sets the engine's air (absorption on or off, temperature, relative humidity) for the
// lifetime of a test's guard and puts back what was set before.

#include "acoustics/core/Environment.h"

namespace orvale::test {

class AirGuard
{
public:
    AirGuard(bool airLoss, double celsius, double relativeHumidity)
        : m_airLoss(air().isAirLossEnabled()), m_celsius(air().getTemperature()), m_humidity(air().getHumidity())
    {
        air().set(airLoss, celsius, relativeHumidity);
    }
    ~AirGuard() { air().set(m_airLoss, m_celsius, m_humidity); }
    AirGuard(const AirGuard&) = delete;
    AirGuard& operator=(const AirGuard&) = delete;

private:
    static acoustics::Environment& air() { return acoustics::Environment::instance(); }

    bool m_airLoss;
    double m_celsius;
    double m_humidity;
};

} // namespace orvale::test
