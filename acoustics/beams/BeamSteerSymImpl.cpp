/*
 * Calculates a beam that is steered and spread symmetrically, by giving the drivers the delays of
 * a tilted, curved array. Steering and spreading delays are worked out separately, each after the
 * driver positions have been shifted to its own reference point, and then merged by
 * computeFinalDelay. Shading, power compensation and the EQ lookup follow on both the straight and
 * the delayed path. The module count and smoothing select the arc coefficients as well as the EQ
 * entry.
 */
#include "acoustics/beams/BeamSteerSymImpl.h"

#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/beams/EQRequestDataSpread.h"
#include "acoustics/beams/IEQData.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvale::acoustics {

namespace {

// Target arc coefficients per module count (1 to 3): P1 multiplies the squared
// spreading, P2 the spreading, P3 is the constant term (degrees).
struct ArcCoefficients
{
    double p1;
    double p2;
    double p3;
};

// A negative p1 makes the arc shrink again at large spreading: the first row peaks near 58
// degrees, at 1.7177 / (2 * 0.014699).
constexpr ArcCoefficients kArcSmoothingOn[3] = {
    {-0.014699, 1.7177, 5.1162},
    {0.0076287, 0.95441, 3.2146},
    {-0.0067785, 1.3496, 0.93714},
};
constexpr ArcCoefficients kArcSmoothingOff[3] = {
    {-0.0017661, 1.0079, 5.4609},
    {0.0043621, 0.85699, 1.5587},
    {0.0041977, 0.78615, 1.3001},
};

const ArcCoefficients* arcCoefficients(bool smoothing, unsigned moduleCount)
{
    // Checked before the subtraction below, since an unsigned count of 0 would wrap to a huge
    // index.
    if (moduleCount < 1 || moduleCount > 3)
        return nullptr;
    return smoothing ? &kArcSmoothingOn[moduleCount - 1] : &kArcSmoothingOff[moduleCount - 1];
}

/// Spreading up to this many degrees leaves the array straight.
constexpr double kStraightSpreadDegrees = 1.0;

} // namespace

BeamSteerSymImpl::BeamSteerSymImpl()
    : BeamSteerImpl(SymmetricalSpreadSteer)
{
}

BeamSteerSymImpl::~BeamSteerSymImpl()
{
    stopListening();
}

void BeamSteerSymImpl::calculateBeam()
{
    Lock lock(m_lock);
    if (m_loudspeakers.empty())
        return;

    setupDrivers();
    offsetDrivers(OffsetLowest);
    // Without constraints both getters also return 0, but such a beam takes the other branch,
    // where computeSpread zeroes the spreading delays.
    if (m_constraints && math::IsZero(getSteer()) && math::IsZero(getSpread()))
    {
        clearDriverDelays();
    }
    else
    {
        computeSteer();
        offsetDrivers(OffsetCentre);
        computeSpread();
        computeFinalDelay();
    }
    // The straight branch has left the positions relative to the lowest driver, while shading is
    // symmetrical about the middle.
    offsetDrivers(OffsetCentre);
    computeShade();
    compensateTotalPower();
    getArrayEqValues();
    notifyBeamChanged();
}

void BeamSteerSymImpl::computeSpread()
{
    Lock lock(m_lock);
    // The arc formula has a constant term, so without this cut-off zero spreading would still bend
    // the array, by 5.46 degrees for one module without smoothing.
    if (getSpread() * math::kRadToDeg <= kStraightSpreadDegrees || m_drivers.empty())
    {
        for (auto& record : m_drivers)
            record.spreadDelay = 0.0;
        return;
    }

    const double invC = getSpeedOfSoundInv();
    double lowest = 0.0;
    double highest = 0.0;
    getDriverSpan(lowest, highest);
    // Half the chord of a circle of radius 1. A 60 degree arc gives 0.5, so a 1 m span has a
    // radius of 1 m and a driver 0.5 m from the middle lags by 0.134 m, about 0.39 ms at 340 m/s.
    const double halfChord = std::sin(getTargetArcAngle() / 2.0);
    const double span = highest - lowest;
    // Radius of the arc whose chord is the driver span and whose opening is the target arc.
    const double radius = (2.0 * halfChord == 0.0 || span == 0.0) ? 0.0 : span / (2.0 * halfChord);

    double minimum = std::numeric_limits<double>::max();
    for (auto& record : m_drivers)
    {
        double v = (radius == 0.0 || record.position == 0.0) ? 0.0 : record.position / radius;
        // Outside -1 to 1 asin yields NaN, which would spread into the delay.
        v = std::clamp(v, -1.0, 1.0);
        // How far the arc falls behind its chord at the driver's height, as a time.
        record.spreadDelay = (1.0 - std::cos(std::asin(v))) * radius * invC;
        minimum = std::min(minimum, record.spreadDelay);
    }
    // With no driver exactly at the middle even the smallest lag is above 0; subtracting it makes
    // the earliest driver start at 0.
    for (auto& record : m_drivers)
        record.spreadDelay -= minimum;
}

double BeamSteerSymImpl::getTargetArcAngle() const
{
    Lock lock(m_lock);
    const auto modules = static_cast<unsigned>(m_loudspeakers.size());
    const bool smoothing = getSmoothing();
    const double p1 = getP1value(smoothing, modules);
    const double p2 = getP2value(smoothing, modules);
    const double p3 = getP3value(smoothing, modules);
    const double g = getSpread() * math::kRadToDeg;
    // Two modules without smoothing at 30 degrees give 1.5587 + 25.71 + 3.93 = 31.2 degrees, about
    // 0.544 rad. An unsupported module count gives 0, which computeSpread turns into zero delays.
    return (p3 + (p2 * g + p1 * g * g)) * math::kDegToRad;
}

double BeamSteerSymImpl::getP1value(bool smoothing, unsigned moduleCount) const
{
    const ArcCoefficients* c = arcCoefficients(smoothing, moduleCount);
    return c == nullptr ? 0.0 : c->p1;
}

double BeamSteerSymImpl::getP2value(bool smoothing, unsigned moduleCount) const
{
    const ArcCoefficients* c = arcCoefficients(smoothing, moduleCount);
    return c == nullptr ? 0.0 : c->p2;
}

double BeamSteerSymImpl::getP3value(bool smoothing, unsigned moduleCount) const
{
    const ArcCoefficients* c = arcCoefficients(smoothing, moduleCount);
    return c == nullptr ? 0.0 : c->p3;
}

void BeamSteerSymImpl::getArrayEqValues()
{
    Lock lock(m_lock);
    if (m_loudspeakers.empty() || m_loudspeakers.front() == nullptr)
        return;

    const auto tables = m_loudspeakers.front()->getBeamEQTables();
    const auto it = tables.find(SymmetricalSpreadSteer);
    if (it == tables.end() || !it->second)
    {
        setFlatArrayEq();
        return;
    }
    EQRequestDataSpread request(getSmoothing(), getSpread() * math::kRadToDeg,
                                static_cast<std::int32_t>(m_loudspeakers.size()));
    const EQCoefficients coefficients = it->second->getCoeffcients(&request);
    setArrayEqValues(coefficients.lowCutFreq, coefficients.tilt, coefficients.boostOrCut);
}

} // namespace orvale::acoustics
