#include "acoustics/core/Environment.h"

#include "acoustics/core/FrequencyBands.h"

#include <algorithm>
#include <cmath>

namespace orvale::acoustics {

namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;

// Speed of sound at 22 deg C and 31 %, used when the computed value is unusable.
constexpr double kFallbackSpeedOfSound = 345.0023086009498;
constexpr double kFallbackSpeedOfSoundInv = 0.0028985313288342647;

// Saturation vapour pressure of water (Pa) over temperature (deg C).
constexpr double kVapourT[] = {5.0, 10.0, 15.0, 20.0, 30.0, 40.0};
constexpr double kVapourP[] = {872.0, 1228.0, 1705.0, 2338.0, 4243.0, 7376.0};

double saturationPressure(double t)
{
    std::size_t i; // lower end of the interval used, extrapolated beyond the table
    if (t < 10.0)
        i = 0;
    else if (t < 15.0)
        i = 1;
    else if (t < 20.0)
        i = 2;
    else if (t < 30.0)
        i = 3;
    else
        i = 4;
    return kVapourP[i] + (t - kVapourT[i]) * (kVapourP[i + 1] - kVapourP[i]) / (kVapourT[i + 1] - kVapourT[i]);
}

} // namespace

double calcSpeedOfSound(double t, double h)
{
    const double c0 = 331.45 * std::sqrt((t + 273.15) / 273.15);
    if (h == 0.0)
        return c0;
    const double p = saturationPressure(t);
    const double x = h * 0.01 * p * 9.869232667160129e-06; // mole fraction of water vapour
    const double molarMass = 29.0 - 11.0 * x;
    const double gamma = (5.0 + x == 0.0 || 7.0 + x == 0.0) ? 0.0 : (7.0 + x) / (5.0 + x);
    const double ratio = (molarMass == 0.0 || gamma == 0.0) ? 0.0 : gamma / molarMass;
    return std::sqrt(ratio) * c0 * 4.551294949163998; // sqrt(29 / 1.4): dry air gives c0
}

bool calcAirLossCoefficients(const double* freqs, double* out, std::size_t count, double t, double hr)
{
    if (count == 0 || freqs == nullptr || out == nullptr)
        return false;
    if (!std::isfinite(t) || !std::isfinite(hr))
        return false;
    const double T = t + 273.15;
    if (!(T > 0.0))
        return false;
    static const double T0 = 293.15;
    static const double T0Inv = 1.0 / T0;
    const double T01 = 273.16;

    const double C = -6.8346 * std::pow(T01 / T, 1.261) + 4.6151;
    const double h = hr * std::pow(10.0, C); // molar concentration of water vapour, percent
    const double frO = 24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h);
    const double tr = T * T0Inv;
    const double frN = std::pow(tr, -0.5) * (9.0 + 280.0 * h * std::exp(-4.17 * (std::pow(tr, -1.0 / 3.0) - 1.0)));
    const double oxygen = 0.01275 * std::exp(-2239.1 / T);
    const double nitrogen = 0.1068 * std::exp(-3352.0 / T);
    for (std::size_t i = 0; i < count; ++i) {
        const double f = freqs[i];
        const double f2 = f * f;
        const double qO = (f == 0.0 || frO == 0.0) ? 0.0 : f2 / frO;
        const double qN = (f == 0.0 || frN == 0.0) ? 0.0 : f2 / frN;
        out[i] = -8.686 * f2 *
                 (1.84e-11 * std::sqrt(tr) + std::pow(tr, -2.5) * (oxygen / (frO + qO) + nitrogen / (frN + qN)));
    }
    return true;
}

AcousticEnvironment& AcousticEnvironment::instance()
{
    return Environment::instance();
}

Environment& Environment::instance()
{
    static Environment environment;
    return environment;
}

Environment::Environment()
{
    set(false, 22.0, 50.0);
}

bool Environment::isAirLossEnabled() const
{
    Lock lock(m_mutex);
    return m_airLoss;
}

double Environment::getHumidity() const
{
    Lock lock(m_mutex);
    return m_humidity;
}

double Environment::getTemperature() const
{
    Lock lock(m_mutex);
    return m_temperature;
}

void Environment::setAirLossEnabled(bool enabled)
{
    bool changed = false;
    {
        Lock lock(m_mutex);
        changed = store(enabled, m_temperature, m_humidity);
    }
    if (changed)
        onPropChange(PropChange::EnvironmentChanged);
}

void Environment::setHumidity(double humidityPercent)
{
    bool changed = false;
    {
        Lock lock(m_mutex);
        changed = store(m_airLoss, m_temperature, humidityPercent);
    }
    if (changed)
        onPropChange(PropChange::EnvironmentChanged);
}

void Environment::setTemperature(double temperatureCelsius)
{
    bool changed = false;
    {
        Lock lock(m_mutex);
        changed = store(m_airLoss, temperatureCelsius, m_humidity);
    }
    if (changed)
        onPropChange(PropChange::EnvironmentChanged);
}

void Environment::set(bool airLoss, double t, double h)
{
    bool changed = false;
    {
        Lock lock(m_mutex);
        changed = store(airLoss, t, h);
    }
    // The listeners hear of the change after the values lock is released (the notifier's
    // own lock stays held along the chain). They and every other thread read the new
    // values already, and a worker reading the speed of sound or the air loss meanwhile
    // is not held up by the whole chain of recalculations the change sets off.
    if (changed)
        onPropChange(PropChange::EnvironmentChanged);
}

bool Environment::store(bool airLoss, double t, double h)
{
    // Unusable values keep what is stored, so that the speed of sound never turns NaN.
    if (std::isnan(h))
        h = m_humidity;
    if (!std::isfinite(t))
        t = m_temperature;
    h = std::clamp(h, 0.0, 100.0);

    if (t != m_temperature || h != m_humidity) {
        m_temperature = t;
        m_humidity = h;
        const double c = calcSpeedOfSound(t, h);
        if (c > 0.0 && std::isfinite(c)) {
            m_speedOfSound = c;
            m_speedOfSoundInv = 1.0 / c;
        } else {
            m_speedOfSound = kFallbackSpeedOfSound;
            m_speedOfSoundInv = kFallbackSpeedOfSoundInv;
        }
    } else if (airLoss == m_airLoss) {
        return false;
    }
    m_airLoss = airLoss;
    m_airLossCache.clear();
    return true;
}

double Environment::getSpeedOfSound() const
{
    Lock lock(m_mutex);
    return m_speedOfSound;
}

double Environment::getSpeedOfSoundInv() const
{
    Lock lock(m_mutex);
    return m_speedOfSoundInv;
}

MemoryBlock<double> Environment::getAirLossCoefficients(Bandwidth bandwidth)
{
    Lock lock(m_mutex);
    if (!m_airLoss)
        return {};
    const auto cached = m_airLossCache.find(bandwidth);
    if (cached != m_airLossCache.end())
        return cached->second;

    const auto& table = getBandTable();
    const auto entry = table.find(Bandwidth::ThirdOctave);
    if (entry == table.end())
        return {};
    const std::vector<double>& freqs = entry->second.nominalCenters;
    MemoryBlock<double> coefficients(freqs.size());
    if (!calcAirLossCoefficients(freqs.data(), coefficients.data(), freqs.size(), m_temperature, m_humidity))
        return {};
    m_airLossCache[bandwidth] = coefficients;
    return coefficients;
}

} // namespace orvale::acoustics
