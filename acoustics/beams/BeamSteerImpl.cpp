/*
 * Supplies the building blocks from which a derived calculateBeam computes driver delays and
 * gains, and keeps the array EQ curve. The steps share m_drivers and depend on order: setupDrivers
 * fills it, offsetDrivers shifts the positions, the delay steps follow, and computeShade must
 * precede compensateTotalPower. The beam listens to its constraints and to the environment, and a
 * change in either recalculates it. The EQ curve is computed separately, whenever its values or
 * its bandwidth are set. Methods call each other with m_lock held, so the lock must be reentrant.
 */
#include "acoustics/beams/BeamSteerImpl.h"

#include "acoustics/beams/ArrayEqResponse.h"
#include "acoustics/beams/BeamConstraintsFactory.h"
#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/core/Decibel.h"
#include "acoustics/core/FrequencyBands.h"
#include "acoustics/core/Environment.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvale::acoustics {

namespace {

constexpr double kArrayEqSampleRate = 48000.0;
constexpr double kInitialArrayEqTilt = 0.1;
constexpr double kInvPi = 0.3183098861837907;
/// Gain of the outermost driver of a shaded beam, in dB.
constexpr double kShadeEdgeDb = -9.0;

const CoverageMapFreqs* bandEntry(Bandwidth bandwidth)
{
    const auto& table = getBandTable();
    const auto it = table.find(bandwidth);
    return it == table.end() ? nullptr : &it->second;
}

std::size_t nominalBandCount(Bandwidth bandwidth)
{
    const CoverageMapFreqs* entry = bandEntry(bandwidth);
    return entry == nullptr ? 0 : entry->nominalCenters.size();
}

double placementZ(Placement& placement)
{
    return placement.getLocation().z;
}

/// Depth first, children in list order, each child before its own descendants.
void collectTransducers(Node& node, std::vector<std::shared_ptr<Transducer>>& out)
{
    for (const auto& child : node.getChildren())
    {
        if (!child)
            continue;
        // A transducer is added before the walk continues below it, so transducers nested under
        // another one count as drivers too. The move empties only the local pointer; child stays
        // valid for the recursion.
        if (auto transducer = std::dynamic_pointer_cast<Transducer>(child))
            out.push_back(std::move(transducer));
        collectTransducers(*child, out);
    }
}

std::vector<std::shared_ptr<Transducer>> driversOf(LoudspeakerImpl& loudspeaker)
{
    std::vector<std::shared_ptr<Transducer>> drivers;
    collectTransducers(static_cast<Node&>(loudspeaker), drivers);
    return drivers;
}

std::int64_t widenIndex(std::uint32_t index)
{
    return static_cast<std::int64_t>(index);
}

} // namespace

BeamSteerImpl::BeamSteerImpl(BeamAlgorithm algorithm)
    : m_algorithm(algorithm)
    , m_arrayEqBandwidth(Bandwidth::ThirdOctave)
{
    // A magnitude of 1.0 in each band is a flat response. A bandwidth without a table entry gives
    // an empty curve.
    m_arrayEqCurve.assign(nominalBandCount(m_arrayEqBandwidth), 1.0);
    m_constraints = BeamConstraintsFactory::instance().getBeamConstraints(algorithm);
    if (m_constraints)
        m_constraints->addListener(this);
    Environment::instance().addListener(this);
}

BeamSteerImpl::~BeamSteerImpl()
{
    stopListening();
}

// A derived destructor calls this first, as BeamSteerAsymImpl does, because once its part is
// destroyed a notification can no longer reach its calculateBeam. The base destructor then repeats
// the removal.
void BeamSteerImpl::stopListening()
{
    if (m_constraints)
        m_constraints->removeListener(this);
    Environment::instance().removeListener(this);
}

std::shared_ptr<BeamConstraints> BeamSteerImpl::getBeamConstraints() const
{
    Lock lock(m_lock);
    return m_constraints;
}

std::vector<DriverInformation> BeamSteerImpl::getDriverInformation() const
{
    Lock lock(m_lock);
    return m_drivers;
}

unsigned BeamSteerImpl::getNumDrivers() const
{
    Lock lock(m_lock);
    // Counts by walking the attached loudspeakers rather than reading m_drivers, so the number is
    // right even before the first calculation.
    return static_cast<unsigned>(getDrivers().size());
}

unsigned BeamSteerImpl::getNumLoudspeakers() const
{
    Lock lock(m_lock);
    return static_cast<unsigned>(m_loudspeakers.size());
}

BeamSteer::BeamAlgorithm BeamSteerImpl::getAlgorithm() const
{
    Lock lock(m_lock);
    return m_algorithm;
}

double BeamSteerImpl::getBeamGain() const
{
    Lock lock(m_lock);
    return m_beamGain;
}

void BeamSteerImpl::setBeamGain(double gainDb)
{
    Lock lock(m_lock);
    // NaN would pass through the clamp, because comparisons with it are false.
    if (std::isnan(gainDb))
        return;
    const double clamped = std::clamp(gainDb, getMinBeamGain(), getMaxBeamGain());
    // The gain is kept as given, to the last bit and with the sign of a zero, so that a
    // gain read from a project reads back and saves again as it was written (a -0 read
    // into a new beam's 0 included); a change within the tolerant comparison is no
    // change to the beam and recalculates nothing.
    const double previous = m_beamGain;
    m_beamGain = clamped;
    if (!math::IsEqual(clamped, previous))
        onPropChange(PropChange::ChangeType::BeamChanged);
}

double BeamSteerImpl::getArrayEqGain() const
{
    Lock lock(m_lock);
    return m_arrayEqGain;
}

double BeamSteerImpl::getArrayEqFreq() const
{
    Lock lock(m_lock);
    return m_arrayEqFreq;
}

double BeamSteerImpl::getArrayEqTilt() const
{
    Lock lock(m_lock);
    return m_arrayEqTilt;
}

// Does not recalculate here; that happens when the constraints report a change back to this
// listener.
void BeamSteerImpl::setModuleCount(unsigned count)
{
    Lock lock(m_lock);
    if (m_constraints)
        m_constraints->setModuleCount(count);
}

void BeamSteerImpl::onPropChange(PropChange::ChangeType /*type*/)
{
    // The kind of change is ignored: whatever is reported, the whole beam is recalculated.
    calculateBeam();
}

double BeamSteerImpl::getSteer() const
{
    return m_constraints ? m_constraints->getSteering() : 0.0;
}

double BeamSteerImpl::getSpread() const
{
    return m_constraints ? m_constraints->getSpreading() : 0.0;
}

bool BeamSteerImpl::getSmoothing() const
{
    return m_constraints ? m_constraints->getSmoothing() : false;
}

void BeamSteerImpl::addLoudspeaker(LoudspeakerImpl* loudspeaker)
{
    if (loudspeaker == nullptr)
        return;
    Lock lock(m_lock);
    // The list holds plain pointers that later calculations dereference, so a loudspeaker must be
    // removed before it is destroyed. Adding the same one twice makes it count as two modules.
    m_loudspeakers.push_back(loudspeaker);
    setModuleCount(static_cast<unsigned>(m_loudspeakers.size()));
}

void BeamSteerImpl::removeLoudspeaker(LoudspeakerImpl* loudspeaker)
{
    if (loudspeaker == nullptr)
        return;
    Lock lock(m_lock);
    // Only the first match is erased, so a loudspeaker added twice needs two removals. The count
    // is passed on even when nothing matched.
    const auto it = std::find(m_loudspeakers.begin(), m_loudspeakers.end(), loudspeaker);
    if (it != m_loudspeakers.end())
        m_loudspeakers.erase(it);
    setModuleCount(static_cast<unsigned>(m_loudspeakers.size()));
}

void BeamSteerImpl::clearLoudspeakers()
{
    Lock lock(m_lock);
    m_loudspeakers.clear();
    setModuleCount(0);
}

void BeamSteerImpl::updateModuleCount()
{
    Lock lock(m_lock);
    setModuleCount(static_cast<unsigned>(m_loudspeakers.size()));
}

// Drivers come in the order the loudspeakers were added, and depth first within each. setupDrivers
// walks the same way, so record i belongs to driver i here.
std::vector<std::shared_ptr<Transducer>> BeamSteerImpl::getDrivers() const
{
    Lock lock(m_lock);
    std::vector<std::shared_ptr<Transducer>> drivers;
    for (LoudspeakerImpl* loudspeaker : m_loudspeakers)
    {
        if (loudspeaker == nullptr)
            continue;
        auto own = driversOf(*loudspeaker);
        drivers.insert(drivers.end(), own.begin(), own.end());
    }
    return drivers;
}

void BeamSteerImpl::setupDrivers()
{
    Lock lock(m_lock);
    const std::size_t count = getNumDrivers();
    // Starts from fresh records, so no delay or gain of the previous calculation survives.
    m_drivers.assign(count, DriverInformation{});

    std::size_t i = 0;
    for (LoudspeakerImpl* loudspeaker : m_loudspeakers)
    {
        if (loudspeaker == nullptr)
            continue;
        const double speakerZ = placementZ(*loudspeaker);
        const std::int64_t speakerIndex = widenIndex(loudspeaker->getClusterIndex());
        for (const auto& transducer : driversOf(*loudspeaker))
        {
            // Keeps the second walk within the records sized from the first one.
            if (i >= count)
                return;
            DriverInformation& record = m_drivers[i];
            // Adds heights only: a transducer at z 0.3 in a loudspeaker at z 2.0 is stored at 2.3.
            record.position = placementZ(*transducer) + speakerZ;
            // The index passes through 32 unsigned bits, so -1 would be stored as 4294967295.
            record.transducerIndex = widenIndex(static_cast<std::uint32_t>(transducer->getIndex()));
            record.loudspeakerIndex = speakerIndex;
            ++i;
        }
    }
}

void BeamSteerImpl::offsetDrivers(OffsetType type)
{
    Lock lock(m_lock);
    double lowest = 0.0;
    double highest = 0.0;
    getDriverSpan(lowest, highest);

    double reference = 0.0;
    // The choice fixes where position 0 lies, which is where computeShade puts full gain. Drivers
    // at 1.0 and 3.0 become 0 and 2 for lowest, -1 and 1 for centre, and -2 and 0 for highest.
    switch (type)
    {
    case OffsetLowest: reference = lowest; break;
    case OffsetCentre: reference = (lowest + highest) / 2.0; break;
    case OffsetHighest: reference = highest; break;
    default: reference = 0.0; break;
    }
    for (auto& record : m_drivers)
        record.position -= reference;
}

void BeamSteerImpl::getDriverSpan(double& lowest, double& highest) const
{
    Lock lock(m_lock);
    // Without records these starting values remain, so lowest is then greater than highest.
    lowest = std::numeric_limits<double>::max();
    highest = std::numeric_limits<double>::lowest();
    for (const auto& record : m_drivers)
    {
        lowest = std::min(lowest, record.position);
        highest = std::max(highest, record.position);
    }
}

void BeamSteerImpl::computeSteer()
{
    Lock lock(m_lock);
    if (m_loudspeakers.empty() || m_loudspeakers.back() == nullptr || m_drivers.empty())
        return;

    const double invC = getSpeedOfSoundInv();
    // This height shifts the delays of all drivers equally, and subtracting the minimum below
    // removes it again, so it does not affect the result beyond rounding.
    const double reference = m_loudspeakers.back()->getBounds().Min().z;
    const double sinSteer = std::sin(getSteer());
    for (auto& record : m_drivers)
        record.steerDelay = sinSteer * (record.position - reference) * invC;

    // Negative steering gives negative raw delays, which cannot be played, so the earliest driver
    // becomes 0. At -30 degrees and 340 m/s, drivers 1 m apart have raw delays 1.47 ms apart with
    // the upper one earlier; they end as 1.47 ms for the lower and 0 for the upper.
    const auto smallest = std::min_element(m_drivers.begin(), m_drivers.end(),
        [](const DriverInformation& a, const DriverInformation& b) { return a.steerDelay < b.steerDelay; });
    const double minimum = smallest->steerDelay;
    for (auto& record : m_drivers)
        record.steerDelay -= minimum;
}

// Zeroes the final delay along with its two parts, because a caller that takes this path skips
// computeFinalDelay.
void BeamSteerImpl::clearDriverDelays()
{
    Lock lock(m_lock);
    for (auto& record : m_drivers)
    {
        record.steerDelay = 0.0;
        record.spreadDelay = 0.0;
        record.delay = 0.0;
    }
}

void BeamSteerImpl::computeFinalDelay()
{
    Lock lock(m_lock);
    if (m_drivers.empty())
        return;
    double minimum = std::numeric_limits<double>::max();
    for (auto& record : m_drivers)
    {
        record.delay = record.steerDelay + record.spreadDelay;
        minimum = std::min(minimum, record.delay);
    }
    // The sum needs its own normalisation even when each part starts at 0: steer delays of 0 and 2
    // ms with spread delays of 3 and 0 ms add up to 3 and 2, and end as 1 and 0.
    for (auto& record : m_drivers)
        record.delay -= minimum;
}

void BeamSteerImpl::computeShade()
{
    Lock lock(m_lock);
    if (!(m_constraints && getSmoothing()))
    {
        for (auto& record : m_drivers)
            record.gain = 1.0;
        return;
    }
    if (m_drivers.empty())
        return;

    // Raised-cosine taper: gain 1 at position 0, the -9 dB edge gain at the driver
    // farthest from it.
    const double edge = Decibel::convert(Decibel::Unit::Decibel, kShadeEdgeDb, Decibel::Unit::Magnitude, 1.0);
    const double theta = std::acos(1.0 - 2.0 * edge);
    // Starting from the smallest positive normal double keeps the divisor above 0 when all drivers
    // sit at position 0; they then get gain 1.
    double farthest = std::numeric_limits<double>::min();
    for (const auto& record : m_drivers)
        farthest = std::max(farthest, std::fabs(record.position));
    // Chosen so that the cosine argument is pi at position 0 and theta at the farthest driver. The
    // edge gain is about 0.355, so theta is about 1.276 and the numerator about -0.594; a driver
    // halfway out gets about 0.80. The curve is symmetric, so positions below 0 taper the same
    // way.
    const double numerator = theta * kInvPi - 1.0;
    const double k = (farthest == 0.0 || numerator == 0.0) ? 0.0 : numerator / farthest;
    for (auto& record : m_drivers)
        record.gain = 0.5 - 0.5 * std::cos((record.position * k + 1.0) * math::kPi);
}

void BeamSteerImpl::compensateTotalPower()
{
    Lock lock(m_lock);
    double sumOfSquares = 0.0;
    for (const auto& record : m_drivers)
        sumOfSquares += record.gain * record.gain;
    // Scales the gains so that their squares add up to the number of drivers, as they would with
    // no taper. Gains of 1 and 0.355 have squares summing to 1.126; the factor 1.333 makes them
    // 1.333 and 0.473. The zero case avoids a division by 0.
    const double factor = (m_drivers.empty() || sumOfSquares == 0.0)
        ? 0.0
        : std::sqrt(static_cast<double>(m_drivers.size()) / sumOfSquares);
    for (auto& record : m_drivers)
        record.gain *= factor;
}

double BeamSteerImpl::getSpeedOfSoundInv() const
{
    return Environment::instance().getSpeedOfSoundInv();
}

void BeamSteerImpl::setArrayEqBandwidth(Bandwidth bandwidth)
{
    Lock lock(m_lock);
    if (bandwidth == m_arrayEqBandwidth)
        return;
    m_arrayEqBandwidth = bandwidth;
    const std::size_t count = nominalBandCount(bandwidth);
    // The curve must keep one value per band of the current bandwidth. A wrong size is dropped and
    // refilled flat; for a bandwidth without bands it stays empty, and computeArrayEq then does
    // nothing.
    if (!m_arrayEqCurve.empty() && m_arrayEqCurve.size() != count)
        m_arrayEqCurve.clear();
    if (count > 0 && m_arrayEqCurve.empty())
        m_arrayEqCurve.assign(count, 1.0);
    computeArrayEq();
}

bool BeamSteerImpl::computeArrayEq()
{
    Lock lock(m_lock);
    if (m_arrayEqCurve.empty())
        return false;

    if (m_arrayEqGain != 0.0 && !(m_arrayEqFreq <= 0.0))
    {
        const CoverageMapFreqs* entry = bandEntry(m_arrayEqBandwidth);
        // The curve is sized from the nominal centres but evaluated at the entry's centres, so
        // both lists must match in length before the raw pointers are passed with one shared
        // count.
        if (entry == nullptr || entry->centers.size() != m_arrayEqCurve.size())
            return false;
        return arrayEqResponse(entry->centers.data(), m_arrayEqCurve.data(), m_arrayEqCurve.size(), true,
                               m_arrayEqGain, m_arrayEqFreq, m_arrayEqTilt, kArrayEqSampleRate);
    }

    // A gain of 0 or a frequency of 0 or below means no EQ. The result is false here too, so false
    // does not by itself mean a failure.
    std::fill(m_arrayEqCurve.begin(), m_arrayEqCurve.end(), 1.0);
    return false;
}

Bandwidth BeamSteerImpl::getArrayEqBandwidth() const
{
    Lock lock(m_lock);
    return m_arrayEqBandwidth;
}

std::vector<double> BeamSteerImpl::getArrayEqCurve() const
{
    Lock lock(m_lock);
    return m_arrayEqCurve;
}

void BeamSteerImpl::setArrayEqValues(double freq, double tilt, double gainDb)
{
    Lock lock(m_lock);
    m_arrayEqFreq = freq;
    m_arrayEqTilt = tilt;
    m_arrayEqGain = gainDb;
    // Runs after all three values are stored, so the curve is never built from a mix of old and
    // new ones.
    computeArrayEq();
}

void BeamSteerImpl::setFlatArrayEq()
{
    // The zero gain alone makes the curve flat; the tilt is stored but has no effect on it.
    setArrayEqValues(0.0, kInitialArrayEqTilt, 0.0);
}

void BeamSteerImpl::notifyBeamChanged()
{
    // The qualified call bypasses this class's own onPropChange, which would start calculateBeam
    // again and, as that ends with this notification, never finish.
    PropChange::onPropChange(PropChange::ChangeType::BeamChanged);
}

} // namespace orvale::acoustics
