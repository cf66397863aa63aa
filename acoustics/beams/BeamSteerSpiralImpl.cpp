/*
 * Turns the spiral constraints into driver delays and array EQ values. The top and bottom angles
 * are widened into two target points, each gap between neighbouring drivers aims at a point
 * stepped evenly from the upper target to the lower, and the summed delay differences form the
 * curve. targetCoverageExpansion must run before computeDelay, which reads the targets, and before
 * getArrayEqValues, which looks up the EQ by the coverage and incident angles.
 */
#include "acoustics/beams/BeamSteerSpiralImpl.h"

#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/beams/EQRequestDataSpiral.h"
#include "acoustics/beams/IEQData.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/math/MathUtil.h"

#include <cmath>

namespace orvale::acoustics {

namespace {

/// The spiral needs at least this many drivers; fewer stay undelayed.
constexpr std::size_t kMinSpiralDrivers = 12;
/// Widening of the top angle when the aiming line rises steeply above it (2 degrees),
/// otherwise (2.5 degrees), and of the bottom angle (1 degree).
constexpr double kTopWideningSteep = 0.03490658503988659;
constexpr double kTopWidening = 0.04363323129985824;
constexpr double kBottomWidening = 0.017453292519943295;
/// Rise of the aiming line above the top angle beyond which the top widens less.
constexpr double kSteepRiseDegrees = 10.0;

} // namespace

BeamSteerSpiralImpl::BeamSteerSpiralImpl()
    : BeamSteerImpl(AsymmetricalSpiral)
{
}

BeamSteerSpiralImpl::~BeamSteerSpiralImpl()
{
    // Must run in this body: once it ends the targets are gone, and a notification could no longer
    // reach this class's calculateBeam.
    stopListening();
}

void BeamSteerSpiralImpl::calculateBeam()
{
    Lock lock(m_lock);
    if (m_loudspeakers.empty())
        return;

    setupDrivers();
    offsetDrivers(OffsetCentre);
    targetCoverageExpansion();
    computeDelay();
    computeFinalDelay();
    getArrayEqValues();
    notifyBeamChanged();
}

void BeamSteerSpiralImpl::targetCoverageExpansion()
{
    Lock lock(m_lock);
    const auto spiral = std::dynamic_pointer_cast<BeamConstraintsSpiral>(m_constraints);
    if (!spiral)
        return;

    const math::Vec3 top = spiral->getTopPoint();
    const math::Vec3 bottom = spiral->getBottomPoint();
    const double dx = top.x - bottom.x;
    // A vertical line between the points has no finite slope, so the targets and angles keep their
    // last values, as they do without spiral constraints.
    if (dx == 0.0)
        return;

    const double topAngle = spiral->getTopAngle();
    const double bottomAngle = spiral->getBottomAngle();
    const double topDistance = spiral->getTopDistance();
    const double bottomDistance = spiral->getBottomDistance();
    const double length = spiral->getArrayLength();

    const double dz = top.z - bottom.z;
    const double rise = std::atan(dz == 0.0 ? 0.0 : dz / dx);
    // With a top angle of 10 degrees, a line rising at 25 lies 15 above it and the top widens to
    // 12; a line rising at 15 lies only 5 above and gives 12.5.
    const double widenedTop = topAngle
        + ((rise - topAngle) * math::kRadToDeg > kSteepRiseDegrees ? kTopWideningSteep : kTopWidening);
    const double widenedBottom = bottomAngle - kBottomWidening;

    m_coverageAngle = widenedTop - widenedBottom;
    m_topTarget = math::Vec3(std::cos(widenedTop) * topDistance, 0.0,
                             topDistance * std::sin(widenedTop) + 0.5 * length);
    m_bottomTarget = math::Vec3(std::cos(widenedBottom) * bottomDistance, 0.0,
                                bottomDistance * std::sin(widenedBottom) - 0.5 * length);

    const double tx = m_topTarget.x - m_bottomTarget.x;
    const double tz = m_topTarget.z - m_bottomTarget.z;
    const double q = (tx == 0.0 || tz == 0.0) ? 0.0 : tz / tx;
    m_incidentAngle = std::atan(q) - widenedTop;
}

void BeamSteerSpiralImpl::computeDelay()
{
    Lock lock(m_lock);
    const std::size_t n = m_drivers.size();
    if (n < kMinSpiralDrivers)
        return;

    const double invC = getSpeedOfSoundInv();
    // The n drivers have n - 1 gaps, so n - 2 steps put the last gap exactly on the bottom target:
    // 12 drivers give 11 gaps and 10 steps.
    const double pairs = static_cast<double>(n - 2);
    const double stepX = (m_topTarget.x - m_bottomTarget.x) / pairs;
    const double stepZ = (m_topTarget.z - m_bottomTarget.z) / pairs;

    m_drivers[0].spreadDelay = 0.0;
    for (std::size_t i = 1; i < n; ++i)
    {
        const double a = m_drivers[i - 1].position;
        const double b = m_drivers[i].position;
        const double pair = static_cast<double>(i - 1);
        // The point that pair i-1 aims at, interpolated from the top to the bottom target.
        const double h = m_topTarget.x - stepX * pair;
        const double l = (m_topTarget.z - stepZ * pair) - (a + b) / 2.0;
        const double s = (h == 0.0 || l == 0.0) ? 0.0 : std::sin(std::atan(l / h));
        // Delays accumulate from driver 0, so the record order matters and values may be negative
        // here. A driver 0.1 m below its predecessor with s = 0.5 gets 0.05 m less travel, about
        // 0.15 ms at 340 m/s.
        m_drivers[i].spreadDelay = m_drivers[i - 1].spreadDelay - (a - b) * s * invC;
    }
}

void BeamSteerSpiralImpl::getArrayEqValues()
{
    Lock lock(m_lock);
    // Missing constraints or loudspeakers leave the last EQ in place, whereas a missing table
    // below resets it to flat.
    if (!m_constraints || m_loudspeakers.empty() || m_loudspeakers.front() == nullptr)
        return;

    const auto tables = m_loudspeakers.front()->getBeamEQTables();
    const auto it = tables.find(AsymmetricalSpiral);
    if (it == tables.end() || !it->second)
    {
        setFlatArrayEq();
        return;
    }
    EQRequestDataSpiral request(static_cast<std::int32_t>(m_loudspeakers.size()),
                                m_incidentAngle * math::kRadToDeg, m_coverageAngle * math::kRadToDeg,
                                m_constraints->getTopDistance());
    const EQCoefficients coefficients = it->second->getCoeffcients(&request);
    setArrayEqValues(coefficients.lowCutFreq, coefficients.tilt, coefficients.boostOrCut);
}

// The copy is made under the lock, so x and z belong to one calculation; separate getter calls may
// straddle a recalculation.
math::Vec3 BeamSteerSpiralImpl::getTopTarget() const
{
    Lock lock(m_lock);
    return m_topTarget;
}

math::Vec3 BeamSteerSpiralImpl::getBottomTarget() const
{
    Lock lock(m_lock);
    return m_bottomTarget;
}

double BeamSteerSpiralImpl::getCoverageAngle() const
{
    Lock lock(m_lock);
    return m_coverageAngle;
}

double BeamSteerSpiralImpl::getIncidentAngle() const
{
    Lock lock(m_lock);
    return m_incidentAngle;
}

} // namespace orvale::acoustics
