/*
 * Keeps a chain of modules as child nodes, attaches beams to the loudspeakers among them, and
 * derives arrivals and FIR filters from both. Adding or removing a module goes through
 * updateInternalState, which renumbers the loudspeakers and then rebuilds the beams. Beam changes
 * go through onPropChange, which refreshes the per-driver EQ table, then the gain limit, then the
 * magnitude cap. Arrival calculation copies this state into a setup once and works from the copy.
 * Methods call one another while holding the cluster lock, so it has to stay recursive.
 */
#include "acoustics/cluster/LoudspeakerClusterImpl.h"

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/cluster/FIRSupport.h"
#include "acoustics/core/Arrival.h"
#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/BandVectorMath.h"
#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/Environment.h"
#include "acoustics/loudspeakers/HardwareComponent.h"
#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/loudspeakers/Polar.h"
#include "acoustics/loudspeakers/Transducer.h"
#include "acoustics/loudspeakers/Transformer.h"
#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orvale::acoustics {

namespace {

// Bounds of the calculated maximum gain, not of the gain itself. The lowest gain lies below the
// lowest maximum, so the two limits in setGain cannot contradict each other.
constexpr double kMinMaxGainDb = -50.0;
constexpr double kMaxMaxGainDb = 50.0;
constexpr double kMinGainDb = -60.0;
constexpr std::uint64_t kMaxModules = 3;

// The children of a node that are of class T, in child order (the node's lock is held
// while its child list is copied).
template <class T>
std::vector<std::shared_ptr<T>> typedChildren(const Node& node)
{
    // The result shares ownership, so the children stay alive while a caller walks the list, even
    // if they are taken out of the tree meanwhile. Children of another class, and empty pointers,
    // are dropped.
    std::vector<std::shared_ptr<T>> result;
    for (const auto& child : node.getChildren()) {
        if (auto typed = std::dynamic_pointer_cast<T>(child))
            result.push_back(std::move(typed));
    }
    return result;
}

// Every transducer below a node, depth first: each child itself, then the ones below it.
void collectTransducers(const Node& node, std::vector<std::shared_ptr<Transducer>>& out)
{
    for (const auto& child : node.getChildren()) {
        if (!child)
            continue;
        if (auto transducer = std::dynamic_pointer_cast<Transducer>(child))
            out.push_back(std::move(transducer));
        collectTransducers(*child, out);
    }
}

bool insertsBefore(Connection::Position position)
{
    return position == Connection::Above || position == Connection::Left || position == Connection::Back;
}

double dbToMagnitude(double db)
{
    return Decibel::convert(Decibel::Unit::Decibel, db, Decibel::Unit::Magnitude, 1.0);
}

// Key of a 32-bit index, widened without sign extension as the driver records store it.
std::uint64_t indexKey(std::int32_t index)
{
    // Going through the unsigned 32-bit type turns -1 into 4294967295; a direct cast would give
    // the largest 64-bit value and miss the table entry.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(index));
}

// The largest value of table 4 of a polar that the gain limit uses: the smallest value of
// at least 1.0 among the masked bands (a mask of 0 counts as all bands), 1.0 when there is
// none or the table is empty.
double gainLimitOf(const Polar& polar)
{
    const MemoryBlock<double>& table = polar.bandTables[Polar::kGainLimitTable];
    if (table.empty())
        return 1.0;
    const FrequencyMask& mask = polar.getFrequencyMask();
    const bool allBands = mask.bits() == 0;
    // Infinity marks that no band qualified. With all bands counted, values of 0.5, 2.0 and 4.0
    // give 2.0, because 0.5 lies below 1.0 and is passed over.
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t band = 0; band < table.size(); ++band) {
        if (!allBands && !mask.isSet(band))
            continue;
        const double v = table[band];
        if (v >= 1.0 && v < smallest)
            smallest = v;
    }
    return std::isinf(smallest) ? 1.0 : smallest;
}

} // namespace

std::shared_ptr<LoudspeakerCluster> LoudspeakerCluster::create()
{
    return std::make_shared<LoudspeakerClusterImpl>();
}

// The cap is a multiplier, so a gain of 1 and a delay of 0 make it neutral until the first beam
// change.
LoudspeakerClusterImpl::LoudspeakerClusterImpl()
    : m_magnitudeCap(CepstralBasis::Gain::Magnitude, CepstralBasis::Time::Delay, 1.0, 0.0)
{
}

LoudspeakerClusterImpl::~LoudspeakerClusterImpl()
{
    // Beams are shared and can outlive the cluster. They must lose their listener pointer to it
    // and their loudspeakers before the cluster goes away.
    for (const auto& beam : m_beams) {
        if (!beam)
            continue;
        beam->removeListener(this);
        beam->clearLoudspeakers();
    }
}

void LoudspeakerClusterImpl::setTransform(math::Mat4 transform)
{
    Placement::setTransform(transform);
    onPropChange(PropChange::TransformChanged);
}

//------------------------------------------------------------------------------
// Component chain

std::uint64_t LoudspeakerClusterImpl::getNumComponents() const
{
    Guard lock(m_clusterLock);
    return typedChildren<HardwareComponent>(*this).size();
}

std::shared_ptr<HardwareComponent> LoudspeakerClusterImpl::getFirst() const
{
    const auto modules = typedChildren<HardwareComponent>(*this);
    return modules.empty() ? nullptr : modules.front();
}

std::shared_ptr<HardwareComponent> LoudspeakerClusterImpl::getLast() const
{
    const auto modules = typedChildren<HardwareComponent>(*this);
    return modules.empty() ? nullptr : modules.back();
}

Connection::Position LoudspeakerClusterImpl::getDefaultAddToPosition() const
{
    return m_defaultAddToPosition;
}

std::shared_ptr<HardwareComponent> LoudspeakerClusterImpl::getDefaultAddToComponent() const
{
    // Positions that insert in front attach to the first module, all others to the last, so a
    // default addition always extends an end of the chain. The result is empty for a cluster
    // without modules.
    return insertsBefore(m_defaultAddToPosition) ? getFirst() : getLast();
}

bool LoudspeakerClusterImpl::isInsertAfter(Connection::Position position)
{
    return !insertsBefore(position);
}

bool LoudspeakerClusterImpl::getValidConnection(const std::shared_ptr<HardwareComponent>& component,
                                                const std::shared_ptr<HardwareComponent>& existing,
                                                Connection& connection) const
{
    // The first module has no host, so it is checked against its own list of connections.
    const std::shared_ptr<HardwareComponent>& host = existing ? existing : component;
    if (!component || !host)
        return false;
    for (const Connection& candidate : host->getConnections()) {
        // A candidate matches when it names the component and has the requested position. The
        // first match replaces the caller's connection, including its mounting transform; without
        // a match the connection stays as it was.
        if (candidate.getName() == component->getName() && candidate.getPosition() == connection.getPosition()) {
            connection = candidate;
            return true;
        }
    }
    return false;
}

bool LoudspeakerClusterImpl::canAddComponent(const std::shared_ptr<HardwareComponent>& component,
                                             const std::shared_ptr<HardwareComponent>& existing,
                                             const Connection& connection) const
{
    Guard lock(m_clusterLock);
    // The check works on a copy, so the caller's connection is not modified by asking.
    Connection match(connection);
    return getValidConnection(component, existing, match) && getNumComponents() < kMaxModules;
}

bool LoudspeakerClusterImpl::canAddComponent(std::shared_ptr<HardwareComponent> component) const
{
    Guard lock(m_clusterLock);
    const auto existing = getDefaultAddToComponent();
    Connection connection(std::string(), m_defaultAddToPosition, Connection::kindDefault, math::Mat4());
    // The result can be ignored: if nothing matched, the connection keeps its empty template
    // values, and the overload called next repeats the search and refuses.
    getValidConnection(component, existing, connection);
    return canAddComponent(component, existing, connection);
}

bool LoudspeakerClusterImpl::addComponent(std::shared_ptr<HardwareComponent> component)
{
    Guard lock(m_clusterLock);
    const auto existing = getDefaultAddToComponent();
    Connection connection(std::string(), m_defaultAddToPosition, Connection::kindDefault, math::Mat4());
    // This fills in the mounting transform that the overload below uses to place the module. If
    // the search fails, that overload refuses the component before the tree is touched.
    getValidConnection(component, existing, connection);
    return addComponent(component, existing, connection);
}

bool LoudspeakerClusterImpl::addComponent(const std::shared_ptr<HardwareComponent>& component,
                                          const std::shared_ptr<HardwareComponent>& existing,
                                          const Connection& connection)
{
    Guard lock(m_clusterLock);
    if (!canAddComponent(component, existing, connection))
        return false;
    if (!Node::insertChild(component, existing, isInsertAfter(connection.getPosition())))
        return false;

    // With a host, the mount transform is applied to the host's location. Without one, the inverse
    // followed by the transform itself leads back to the origin, so the first module sits at the
    // cluster's origin, apart from rounding.
    const math::Mat4& mount = connection.getTransform();
    math::Vec3 location;
    if (existing)
        location = mount.TransformPoint(existing->getLocation());
    else
        location = mount.TransformPoint(mount.Inverted().TransformPoint(math::Vec3()));
    component->setLocation(location);

    // Totals, numbering and beams are brought up to date before the change is announced, so that
    // whoever reacts to it reads the new state.
    updateInternalState();
    onPropChange(PropChange::ComponentAdded);
    return true;
}

void LoudspeakerClusterImpl::removeComponent(std::shared_ptr<HardwareComponent> component)
{
    if (!component)
        return;
    Guard lock(m_clusterLock);
    // A component that is not a child of this cluster ends here, without a rebuild or a
    // notification.
    if (!Node::removeChild(std::shared_ptr<Node>(component)))
        return;
    updateInternalState();
    onPropChange(PropChange::ComponentRemoved);
}

void LoudspeakerClusterImpl::removeComponent(std::uint64_t index)
{
    Guard lock(m_clusterLock);
    std::shared_ptr<HardwareComponent> component;
    {
        // The node lock covers only the lookup and is released before the removal, which rebuilds
        // beams. It is taken after the cluster lock; keep that order elsewhere too.
        Guard nodeLock(getNodeLock());
        const auto children = getChildren();
        if (index >= children.size())
            return;
        // The index counts all children, not just modules. A child of another class gives an empty
        // pointer, which the overload ignores.
        component = std::dynamic_pointer_cast<HardwareComponent>(*std::next(children.begin(), static_cast<long>(index)));
    }
    removeComponent(component);
}

void LoudspeakerClusterImpl::updateInternalState()
{
    Guard lock(m_clusterLock);
    // The totals are rebuilt from nothing instead of adjusted, so adding and removing modules
    // repeatedly leaves no rounding residue in the weight and no stale extent in the bounds.
    m_bom = BOM();
    m_weight = 0.0;
    m_bounds = math::BBox();
    for (const auto& module : typedChildren<HardwareComponent>(*this)) {
        m_bounds = m_bounds.Union(module->getBounds());
        m_bom.append(module->getBOM());
        m_weight += module->getWeight();
    }
    // Numbering comes first, because the EQ table is searched by these cluster indices and the
    // beams must be rebuilt against the new ones. The setMute call passes the current state to a
    // newly mounted loudspeaker; as the flag does not change, it sends no MuteChanged.
    updateLoudspeakerIndices();
    setMute(m_mute);
    updateAllBeams();
}

void LoudspeakerClusterImpl::updateLoudspeakerIndices()
{
    Guard lock(m_clusterLock);
    // Only loudspeakers are counted. In a chain of loudspeaker, other module, loudspeaker, the two
    // loudspeakers get 0 and 1.
    std::uint32_t index = 0;
    for (const auto& loudspeaker : typedChildren<LoudspeakerImpl>(*this))
        loudspeaker->setClusterIndex(index++);
}

//------------------------------------------------------------------------------
// Mute, gain, delay

void LoudspeakerClusterImpl::setMute(bool mute)
{
    Guard lock(m_clusterLock);
    // The flag is handed to the loudspeakers even when it is unchanged, which updateInternalState
    // relies on; only the notification depends on a real change.
    const bool changed = m_mute != mute;
    m_mute = mute;
    for (const auto& loudspeaker : typedChildren<Loudspeaker>(*this))
        loudspeaker->setMute(mute);
    if (changed)
        onPropChange(PropChange::MuteChanged);
}

bool LoudspeakerClusterImpl::getMute() const
{
    Guard lock(m_clusterLock);
    return m_mute;
}

void LoudspeakerClusterImpl::toggleMute()
{
    // Holding the lock across the read and the write keeps another thread from changing the flag
    // in between.
    Guard lock(m_clusterLock);
    setMute(!getMute());
}

double LoudspeakerClusterImpl::setGain(double gainDb)
{
    Guard lock(m_clusterLock);
    // NaN would slip through the comparisons below, so it is refused and the current gain
    // returned.
    if (std::isnan(gainDb))
        return getGain();
    const double maximum = calcMaxGain();
    // With a maximum of 10 dB, a request for 15 gives 10 and a request for -100 gives -60. The
    // maximum is never below -50, so the lower limit cannot lift the gain above it.
    double applied = std::min(maximum, gainDb);
    if (applied < kMinGainDb)
        applied = kMinGainDb;
    const double stored =
        Decibel::convert(Decibel::Unit::Decibel, applied, m_gainUnit, 1.0);
    const double previous = m_gain;
    // The gain is stored before the notification, because the cap calculation that GainChanged
    // triggers reads it back through getHeadroom. An unchanged gain triggers nothing.
    m_gain = stored;
    if (!math::IsEqual(previous, stored))
        onPropChange(PropChange::GainChanged);
    return applied;
}

double LoudspeakerClusterImpl::getGain() const
{
    return getGain(Decibel::Unit::Decibel);
}

double LoudspeakerClusterImpl::getGain(Decibel::Unit unit) const
{
    Guard lock(m_clusterLock);
    return Decibel::convert(m_gainUnit, m_gain, unit, 1.0);
}

double LoudspeakerClusterImpl::setDelay(double delayMs)
{
    Guard lock(m_clusterLock);
    // NaN and infinities leave the delay as it is; there is no upper limit for finite values.
    if (!std::isfinite(delayMs))
        return getDelay();
    if (delayMs < 0.0)
        delayMs = 0.0;
    const double stored = Time::convert(Time::Unit::Milliseconds, delayMs, m_delayUnit);
    const double previous = m_delay;
    m_delay = stored;
    if (!math::IsEqual(previous, stored))
        onPropChange(PropChange::DelayChanged);
    return delayMs;
}

double LoudspeakerClusterImpl::getDelay() const
{
    return getDelay(Time::Unit::Milliseconds);
}

double LoudspeakerClusterImpl::getDelay(Time::Unit unit) const
{
    Guard lock(m_clusterLock);
    return Time::convert(m_delayUnit, m_delay, unit);
}

//------------------------------------------------------------------------------
// Beams

bool LoudspeakerClusterImpl::hasBeamSupport() const
{
    return getMaxBeamsAllowed() != 0;
}

bool LoudspeakerClusterImpl::addBeam(std::shared_ptr<BeamSteer> beam)
{
    Guard lock(m_clusterLock);
    if (getNumBeams() >= getMaxBeamsAllowed())
        return false;
    // The class is tested before a slot is appended, so a refused beam leaves no empty entry
    // behind. After this test replaceBeam gets a valid index and a usable beam.
    if (!std::dynamic_pointer_cast<BeamSteerImpl>(beam))
        return false;
    m_beams.emplace_back();
    return replaceBeam(std::move(beam), m_beams.size() - 1);
}

bool LoudspeakerClusterImpl::replaceBeam(std::shared_ptr<BeamSteer> beam, std::uint64_t index)
{
    Guard lock(m_clusterLock);
    if (index >= getNumBeams())
        return false;
    auto impl = std::dynamic_pointer_cast<BeamSteerImpl>(beam);
    if (!impl)
        return false;
    if (const auto& old = m_beams[index]) {
        // The outgoing beam is detached first. This also makes it harmless to replace a beam by
        // itself, since it is attached again below and does not end up registered twice.
        old->removeListener(this);
        old->clearLoudspeakers();
    }
    m_beams[index] = impl;
    // The cluster starts listening only after the loudspeakers are attached, so reports from this
    // setup phase do not reach it. The calculation after addListener runs with the cluster
    // listening and lets it pick up the finished beam.
    updateBeam(impl);
    impl->addListener(this);
    impl->calculateBeam();
    return true;
}

void LoudspeakerClusterImpl::updateBeam(const std::shared_ptr<BeamSteerImpl>& beam)
{
    if (!beam)
        return;
    Guard lock(m_clusterLock);
    // The spread is read before the loudspeakers are cleared and written back once the new ones
    // are attached, so a change of modules keeps the beam's setting. The final calculation has to
    // follow, or it would use the wrong spread.
    double spread = beam->getSpread();
    beam->clearLoudspeakers();
    for (const auto& loudspeaker : typedChildren<LoudspeakerImpl>(*this))
        beam->addLoudspeaker(loudspeaker.get());
    if (const auto constraints = beam->getBeamConstraints())
        constraints->setSpreading(spread);
    beam->calculateBeam();
}

void LoudspeakerClusterImpl::updateAllBeams()
{
    Guard lock(m_clusterLock);
    // A beam's recalculation may call back into the cluster; walk a copy of the list.
    const auto beams = m_beams;
    for (const auto& beam : beams) {
        if (beam)
            updateBeam(beam);
    }
}

void LoudspeakerClusterImpl::removeBeam(std::shared_ptr<BeamSteer> beam)
{
    auto impl = std::dynamic_pointer_cast<BeamSteerImpl>(beam);
    if (!impl)
        return;
    Guard lock(m_clusterLock);
    impl->removeListener(this);
    impl->clearLoudspeakers();
    const auto it = std::find(m_beams.begin(), m_beams.end(), impl);
    if (it != m_beams.end())
        m_beams.erase(it);
    // The EQ table is indexed by position in m_beams, and erasing moves later beams down by one.
    // This notification rebuilds the table to match.
    onPropChange(PropChange::BeamChanged);
}

void LoudspeakerClusterImpl::removeBeam(std::uint64_t index)
{
    Guard lock(m_clusterLock);
    // An index out of range gives an empty pointer, which the overload ignores.
    removeBeam(getBeam(index));
}

void LoudspeakerClusterImpl::removeAllBeams()
{
    Guard lock(m_clusterLock);
    // Removal runs from the back, so the indices still to be visited stay valid. Counting with i
    // and using i - 1 also keeps the unsigned counter from wrapping at 0.
    for (std::uint64_t i = getNumBeams(); i > 0; --i)
        removeBeam(i - 1);
}

std::shared_ptr<BeamSteer> LoudspeakerClusterImpl::getBeam(std::uint64_t index) const
{
    Guard lock(m_clusterLock);
    if (index >= m_beams.size())
        return nullptr;
    return m_beams[index];
}

std::uint64_t LoudspeakerClusterImpl::getNumBeams() const
{
    Guard lock(m_clusterLock);
    return m_beams.size();
}

std::uint32_t LoudspeakerClusterImpl::getMaxBeamsAllowed() const
{
    Guard lock(m_clusterLock);
    const auto loudspeakers = typedChildren<Loudspeaker>(*this);
    // Without this exit the search below would report the largest 32-bit number as the limit.
    if (loudspeakers.empty())
        return 0;
    std::uint32_t smallest = std::numeric_limits<std::uint32_t>::max();
    for (const auto& loudspeaker : loudspeakers)
        smallest = std::min(smallest, static_cast<std::uint32_t>(loudspeaker->getMaxBeams()));
    return smallest;
}

std::vector<BeamSteer::BeamAlgorithm> LoudspeakerClusterImpl::getAlgorithmTypes() const
{
    Guard lock(m_clusterLock);
    std::vector<BeamSteer::BeamAlgorithm> result;
    for (const auto& loudspeaker : typedChildren<Loudspeaker>(*this)) {
        const auto& types = loudspeaker->getAlgorithmTypes();
        // An empty result can only mean the first loudspeaker here, because the loop ends as soon
        // as an intersection comes out empty. The lists must be in ascending order, as
        // std::set_intersection requires.
        if (result.empty()) {
            result = types;
        } else {
            std::vector<BeamSteer::BeamAlgorithm> common;
            std::set_intersection(result.begin(), result.end(), types.begin(), types.end(),
                                  std::back_inserter(common));
            result.swap(common);
        }
        if (result.empty())
            break;
    }
    return result;
}

//------------------------------------------------------------------------------
// Sizes and bill of materials

const BOM& LoudspeakerClusterImpl::getBOM() const
{
    return m_bom;
}

double LoudspeakerClusterImpl::getWeight() const
{
    Guard lock(m_clusterLock);
    return m_weight;
}

math::BBox LoudspeakerClusterImpl::getBounds() const
{
    Guard lock(m_clusterLock);
    return m_bounds;
}

double LoudspeakerClusterImpl::getHeight() const
{
    // A single copy is taken, so both corners belong to the same state of the cluster. Height runs
    // along z, width along x and depth along y.
    const math::BBox b = getBounds();
    return b.Max().z - b.Min().z;
}

double LoudspeakerClusterImpl::getWidth() const
{
    const math::BBox b = getBounds();
    return b.Max().x - b.Min().x;
}

double LoudspeakerClusterImpl::getDepth() const
{
    const math::BBox b = getBounds();
    return b.Max().y - b.Min().y;
}

//------------------------------------------------------------------------------
// Change handling

void LoudspeakerClusterImpl::onPropChange(PropChange::ChangeType type)
{
    if (type == PropChange::GainChanged) {
        Guard lock(m_clusterLock);
        setCapGains(calculateMultiBeamMagCap());
    } else if (type == PropChange::BeamChanged) {
        Guard lock(m_clusterLock);
        // The table has to be rebuilt first, because the gain limit is calculated from it.
        // Rebuilding also resets the cap to 1, so both branches below must end in a new cap.
        updateBeamEQ();
        const double maximum = calcMaxGain();
        const double maximumMagnitude = dbToMagnitude(maximum);
        const double gain = getGain(Decibel::Unit::Magnitude);
        // A gain equal to the limit within tolerance takes the other branch. Setting it again
        // would count as no change, send no GainChanged and leave the cap at its reset value.
        if (gain > maximumMagnitude && !math::IsEqual(gain, maximumMagnitude)) {
            // Lowers the gain; its GainChanged recomputes the cap.
            setGain(maximum);
        } else {
            setCapGains(calculateMultiBeamMagCap());
        }
    }
    // The notification is passed on last, when table, gain and cap agree. Types other than the two
    // above go straight through.
    PropChange::onPropChange(type);
}

void LoudspeakerClusterImpl::setCapGains(double factor)
{
    Guard lock(m_clusterLock);
    m_magnitudeCap.getGains().fill(factor);
}

CepstralBasis LoudspeakerClusterImpl::getMagnitudeCap() const
{
    Guard lock(m_clusterLock);
    return m_magnitudeCap;
}

LoudspeakerClusterImpl::BeamEQTable LoudspeakerClusterImpl::getBeamEQTable() const
{
    Guard lock(m_clusterLock);
    return m_beamEQ;
}

//------------------------------------------------------------------------------
// Beam equalisation and gain limits

void LoudspeakerClusterImpl::updateBeamEQ()
{
    Guard lock(m_clusterLock);
    m_beamEQ.clear();
    setCapGains(1.0);
    if (m_beams.empty())
        return;
    // One row per beam is created, even for an empty slot, so that row numbers match the positions
    // in m_beams.
    m_beamEQ.resize(m_beams.size());
    for (std::size_t i = 0; i < m_beams.size(); ++i) {
        const auto& beam = m_beams[i];
        if (!beam)
            continue;
        const double beamGain = dbToMagnitude(beam->getBeamGain());
        const double eqGain = beam->getArrayEqGain();
        const double eqFreq = beam->getArrayEqFreq();
        // A gain of 0 dB or a frequency that is not positive means no array EQ, and the curve is
        // then not requested.
        const bool withArrayEq = eqGain != 0.0 && eqFreq > 0.0;
        const std::vector<double> curve = withArrayEq ? beam->getArrayEqCurve() : std::vector<double>();
        for (const DriverInformation& d : beam->getDriverInformation()) {
            // Each driver starts with a flat response: its own gain times the beam gain, with its
            // own delay. A driver gain of 0.5 in a beam of 0 dB gives 0.5 in every band, before
            // the curve is applied.
            CepstralBasis response(CepstralBasis::Gain::Magnitude, CepstralBasis::Time::Delay, d.gain * beamGain,
                                   d.delay);
            MemoryBlock<double>& gains = response.getGains();
            if (withArrayEq && !curve.empty() && curve.size() == gains.size()) {
                for (std::size_t k = 0; k < gains.size(); ++k)
                    gains[k] *= curve[k];
            }
            auto& drivers = m_beamEQ[i][static_cast<std::uint64_t>(d.loudspeakerIndex)];
            const auto key = static_cast<std::uint64_t>(d.transducerIndex);
            // emplace does not overwrite an existing key, so the old entry is erased first; if a
            // driver is listed twice, the later record counts.
            drivers.erase(key);
            drivers.emplace(key, std::move(response));
        }
    }
}

void LoudspeakerClusterImpl::applyBeamEQ(CepstralBasis& basis, std::uint64_t beam, std::uint64_t loudspeaker,
                                         std::uint64_t transducer) const
{
    Guard lock(m_clusterLock);
    // A driver without an entry for this beam leaves the basis unchanged.
    if (const CepstralBasis* response = findBeamEQ(beam, loudspeaker, transducer))
        CepstralBasis::math(basis, CepstralBasis::Operation::Add, *response);
}

const CepstralBasis* LoudspeakerClusterImpl::findBeamEQ(std::uint64_t beam, std::uint64_t loudspeaker,
                                                        std::uint64_t transducer) const
{
    // Takes no lock itself: the pointer leads into m_beamEQ, so callers must hold the cluster lock
    // for as long as they use it.
    if (beam >= m_beamEQ.size())
        return nullptr;
    const auto& loudspeakers = m_beamEQ[beam];
    const auto ls = loudspeakers.find(loudspeaker);
    if (ls == loudspeakers.end())
        return nullptr;
    const auto driver = ls->second.find(transducer);
    return driver == ls->second.end() ? nullptr : &driver->second;
}

double LoudspeakerClusterImpl::calcSpeakersMaxGain(double factor) const
{
    CepstralBasis response(CepstralBasis::Gain::Decibel, CepstralBasis::Time::Delay);
    // Without beams this stays at -50 dB, a power of 0.00001. With a limit of 1 and unit gains the
    // result is then 50 dB.
    double largestEq = -50.0;
    double result = std::numeric_limits<double>::max();
    const std::uint64_t beams = getNumBeams();

    for (const auto& loudspeaker : typedChildren<LoudspeakerImpl>(*this)) {
        double product = factor;
        double limit = 0.0;
        bool taken = false;
        const std::uint64_t lsKey = loudspeaker->getClusterIndex();
        for (const auto& transformer : typedChildren<Transformer>(*loudspeaker)) {
            for (const auto& transducer : typedChildren<Transducer>(*transformer)) {
                product *= transducer->getGain();
                // The limit comes from the first transducer of the loudspeaker that has a polar,
                // while the gains of all its transducers enter the product.
                if (!taken) {
                    if (const auto polar = transducer->getPolar().lock()) {
                        limit += gainLimitOf(*polar);
                        taken = true;
                    }
                }
                for (std::uint64_t k = 0; k < beams; ++k) {
                    // The scratch response is cleared for each beam, so that one beam's values do
                    // not carry over into the next.
                    response.getGains().fill(0.0);
                    response.getTimes().fill(0.0);
                    applyBeamEQ(response, k, lsKey, indexKey(transducer->getIndex()));
                    const MemoryBlock<double>& gains = response.getGains();
                    const double e = gains.empty() ? 0.0 : *std::max_element(gains.begin(), gains.end());
                    largestEq = std::max(largestEq, e);
                }
            }
        }
        const double power = Decibel::convert(Decibel::Unit::Decibel, largestEq, Decibel::Unit::Power, 1.0);
        const double denominator = product * power;
        // A quotient of 0 stands in when there is no limit or nothing to divide by. In the normal
        // case a limit of 4, unit gains and an EQ peak of 0 dB give a power ratio of 4, about 6
        // dB.
        const double q = (limit == 0.0 || denominator == 0.0) ? 0.0 : limit / denominator;
        const double g = Decibel::convert(Decibel::Unit::Power, q, Decibel::Unit::Decibel, 1.0);
        // The loudspeaker with the least reserve decides for the whole cluster. Without
        // loudspeakers the result stays at the largest double, which calcMaxGain cuts to 50 dB.
        result = std::min(result, g);
    }
    return result;
}

double LoudspeakerClusterImpl::calcMaxGain() const
{
    Guard lock(m_clusterLock);
    return std::clamp(calcSpeakersMaxGain(1.0), kMinMaxGainDb, kMaxMaxGainDb);
}

double LoudspeakerClusterImpl::getHeadroom() const
{
    Guard lock(m_clusterLock);
    const double headroom = calcMaxGain() - getGain();
    // The gain goes through unit conversions, so a gain set exactly to the maximum can come back
    // with a tiny residue; it is reported as 0.
    return std::fabs(headroom) < 1e-14 ? 0.0 : headroom;
}

double LoudspeakerClusterImpl::calculateMultiBeamMagCap()
{
    // The table is also read by the arrival collection on the pool threads.
    Guard lock(m_clusterLock);
    const std::size_t beams = m_beams.size();
    if (beams == 0)
        return 1.0;
    // This is the level reached if all beams add up in phase at equal strength: about 6 dB for two
    // beams, 9.5 dB for three. When the headroom covers it, the costlier summation below is
    // skipped.
    const double twoBeamsDb =
        Decibel::convert(Decibel::Unit::Magnitude, static_cast<double>(beams), Decibel::Unit::Decibel, 1.0);
    double headroom = getHeadroom();
    // A gain above the maximum counts as no headroom, so the cap does not also make up for the
    // excess gain.
    if (headroom < 0.0)
        headroom = 0.0;
    if (beams < 2 || twoBeamsDb <= headroom)
        return 1.0;

    // The responses of each driver, one per beam, summed with their correlation.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<Arrival>> pairs;
    const MemoryBlock<double> none;
    for (std::size_t i = 0; i < beams; ++i) {
        if (!m_beams[i])
            continue;
        for (const DriverInformation& d : m_beams[i]->getDriverInformation()) {
            const auto lsKey = static_cast<std::uint64_t>(d.loudspeakerIndex);
            const auto tKey = static_cast<std::uint64_t>(d.transducerIndex);
            // An entry the table lacks counts as an empty response.
            CepstralBasis response(none, none, CepstralBasis::Gain::Magnitude, CepstralBasis::Time::Delay);
            if (const CepstralBasis* entry = findBeamEQ(i, lsKey, tKey))
                response = *entry;
            pairs[{lsKey, tKey}].emplace_back(math::Vec3(), math::Vec3(), std::move(response));
        }
    }

    ArrivalsSumCrossPower summer;
    // The peak is taken over all drivers and bands, since one factor is applied to the whole
    // cluster.
    double peak = std::numeric_limits<double>::lowest();
    for (const auto& entry : pairs) {
        const CepstralBasis sum = summer.sumArrivals(entry.second);
        const MemoryBlock<double>& powers = sum.getGains();
        peak = std::max(peak, powers.empty() ? 0.0 : *std::max_element(powers.begin(), powers.end()));
    }
    const double peakDb = Decibel::convert(Decibel::Unit::Power, peak, Decibel::Unit::Decibel, 1.0);
    if (peakDb > headroom) {
        // With 2 dB of headroom and a peak of 5 dB, the excess of 3 dB is a magnitude of about
        // 1.41, and the cap becomes about 0.71.
        const double m = dbToMagnitude(peakDb - headroom);
        return m == 0.0 ? 1.0 : 1.0 / m;
    }
    return 1.0;
}

//------------------------------------------------------------------------------
// Arrivals

std::shared_ptr<const LoudspeakerClusterImpl::ArrivalSetup> LoudspeakerClusterImpl::prepareArrivals() const
{
    auto setup = std::make_shared<ArrivalSetup>();
    // A muted cluster returns a setup without drivers, which makes every arrival list empty.
    if (getMute())
        return setup;

    Environment& environment = Environment::instance();
    setup->inverseSpeed = environment.getSpeedOfSoundInv();
    // 10^(a d / 20) = e^(a ln(10) / 20 d): one exponential per band and distance.
    setup->airLossPerMetre = environment.getAirLossCoefficients(Bandwidth::ThirdOctave);
    for (double& a : setup->airLossPerMetre)
        a *= std::log(10.0) / 20.0;

    double clusterGain = 1.0;
    {
        // Gain, delay, beam count and cap are read under one lock, so they belong to the same
        // state. The lock is released before the component tree is walked.
        Guard lock(m_clusterLock);
        clusterGain = getGain(Decibel::Unit::Magnitude);
        setup->clusterDelay = getDelay(Time::Unit::Seconds);
        setup->beams = m_beams.size();
        setup->cap = m_magnitudeCap.getGains();
    }
    const math::Mat4 clusterTransform = getTransform();

    std::vector<std::shared_ptr<Transducer>> transducers;
    for (const auto& loudspeaker : typedChildren<LoudspeakerImpl>(*this)) {
        if (loudspeaker->getMute())
            continue;
        const math::Mat4 loudspeakerTransform = loudspeaker->getTransform();
        const std::uint64_t lsKey = loudspeaker->getClusterIndex();
        // The list is reused between loudspeakers and collectTransducers only appends, so it has
        // to be emptied here.
        transducers.clear();
        collectTransducers(*loudspeaker, transducers);
        for (const auto& transducer : transducers) {
            ArrivalSetup::Driver driver;
            // The transducer refers to its polar weakly; the setup takes ownership for as long as
            // it lives. A driver whose polar is gone yields no arrivals.
            driver.polar = transducer->getPolar().lock();
            if (!driver.polar)
                continue;
            const math::Mat4 toVenue = clusterTransform * loudspeakerTransform * transducer->getTransform();
            // The inverse is formed once per driver and then takes every listening point into the
            // driver's own frame.
            driver.toDriver = toVenue.Inverted();
            driver.gain = transducer->getGain() * clusterGain;
            const std::uint64_t tKey = indexKey(transducer->getIndex());
            driver.beamEQ.resize(setup->beams);
            // The entries are copied under the lock, because the pointer from findBeamEQ is not
            // valid beyond it. A beam without an entry leaves its slot empty.
            Guard lock(m_clusterLock);
            for (std::size_t b = 0; b < setup->beams; ++b) {
                if (const CepstralBasis* response = findBeamEQ(b, lsKey, tKey))
                    driver.beamEQ[b] = *response;
            }
            setup->drivers.push_back(std::move(driver));
        }
    }
    return setup;
}

void LoudspeakerClusterImpl::appendArrivals(const ArrivalSetup& setup, const math::Vec3& p, std::vector<Arrival>& out)
{
    for (const ArrivalSetup::Driver& driver : setup.drivers) {
        const math::Vec3 q = driver.toDriver.TransformPoint(p);

        // A lookup that fails (a missing cell, a direction that is not finite) leaves the
        // driver without a usable directivity at this point.
        std::optional<CepstralBasis> looked;
        try {
            // Running out of memory is passed on, so that it is not mistaken for missing
            // directivity data; other standard exceptions skip just this driver.
            looked.emplace(driver.polar->getDirectivity(q));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            continue;
        }
        CepstralBasis& response = *looked;
        MemoryBlock<double>& gains = response.getGains();
        MemoryBlock<double>& delays = response.getTimes();
        if (gains.empty() || delays.empty() || gains.size() != delays.size())
            continue;
        // The steps below multiply gains and add delays, which is correct only for magnitudes and
        // times.
        if (response.getGainUnit() != CepstralBasis::Gain::Magnitude ||
            response.getTimeUnit() != CepstralBasis::Time::Delay)
            CepstralBasis::convert(response, CepstralBasis::Gain::Magnitude, CepstralBasis::Time::Delay);

        const double r = q.LengthSquared() < math::kZeroFloor ? 0.0 : q.Length();
        const double travel = r * setup.inverseSpeed;
        for (double& delay : delays)
            delay += travel;
        // The level is calculated for at least 1 cm, which keeps the 1/r factor at 100 or less
        // right at the driver; the travel time still uses the true distance. At 2 m the factor is
        // 0.5.
        const double levelDistance = std::max(r, 0.01);
        const double spreading = 1.0 / levelDistance;
        for (double& gain : gains)
            gain *= spreading;
        const MemoryBlock<double>& airLoss = setup.airLossPerMetre;
        if (!airLoss.empty() && airLoss.size() == gains.size())
            detail::multiplyByExp(gains.data(), airLoss.data(), levelDistance, gains.size());
        // A gain of exactly 0 silences the driver; only 1 leaves the levels as they are.
        if (driver.gain != 1.0) {
            for (double& gain : gains)
                gain *= driver.gain;
        }
        if (setup.clusterDelay > 0.0) {
            for (double& delay : delays)
                delay += setup.clusterDelay;
        }

        // Without beams the driver gives a single arrival, and the cap, which limits overlapping
        // beams, is not applied.
        if (setup.beams == 0) {
            out.emplace_back(q, p, std::move(response));
            continue;
        }
        for (std::size_t b = 0; b < setup.beams; ++b) {
            // Each beam works on its own copy, because the propagation result is shared by all
            // beams of this driver.
            CepstralBasis beamResponse(response);
            if (driver.beamEQ[b])
                CepstralBasis::math(beamResponse, CepstralBasis::Operation::Add, *driver.beamEQ[b]);
            MemoryBlock<double>& beamGains = beamResponse.getGains();
            if (!beamGains.empty() && beamGains.size() == setup.cap.size()) {
                for (std::size_t i = 0; i < beamGains.size(); ++i)
                    beamGains[i] *= setup.cap[i];
            }
            out.emplace_back(q, p, std::move(beamResponse));
        }
    }
}

std::vector<std::vector<Arrival>> LoudspeakerClusterImpl::getArrivals(const std::vector<math::Vec3>& points) const
{
    std::vector<std::vector<Arrival>> result(points.size());
    if (points.empty())
        return result;
    // All points share one setup, so they see the same state even if the cluster changes during
    // the calculation.
    const auto setup = prepareArrivals();
    // This is an upper bound, since drivers without usable directivity are skipped: 6 drivers and
    // 2 beams reserve 12 places, and no beams counts as one.
    const std::size_t perPoint = setup->drivers.size() * std::max<std::size_t>(setup->beams, 1);
    for (std::size_t n = 0; n < points.size(); ++n) {
        result[n].reserve(perPoint);
        appendArrivals(*setup, points[n], result[n]);
    }
    return result;
}

std::vector<Arrival> LoudspeakerClusterImpl::getArrivals(const math::Vec3& point) const
{
    auto lists = getArrivals(std::vector<math::Vec3>{point});
    // The list overload returns one entry per point, so front exists even when the cluster is
    // muted.
    return std::move(lists.front());
}

//------------------------------------------------------------------------------
// FIR filters

std::vector<std::vector<FIRFilter>> LoudspeakerClusterImpl::getFIRFilters() const
{
    const std::uint64_t beams = getNumBeams();
    const std::uint64_t beamsAgain = getNumBeams();

    const auto loudspeakers = typedChildren<Loudspeaker>(*this);
    std::vector<std::size_t> transformerCounts;
    std::vector<std::vector<FIRFilter>> result;
    result.reserve(loudspeakers.size());
    for (const auto& loudspeaker : loudspeakers) {
        // The result gets its full shape first, one default record per transformer. Records that
        // no filter reaches keep empty vectors, and without beams that is all of them.
        const std::size_t count = typedChildren<Transformer>(*loudspeaker).size();
        transformerCounts.push_back(count);
        result.emplace_back(count);
    }
    if (beams == 0)
        return result;

    auto beamFilters = [this](std::uint64_t index) {
        const auto beam = getBeam(index);
        if (!beam)
            return std::vector<FIRFilter>();
        const unsigned count = beam->getNumDrivers();
        const auto drivers = beam->getDriverInformation();
        // The smaller of the two counts is used, so the loop cannot read past the driver records.
        const std::size_t used = std::min<std::size_t>(count, drivers.size());
        std::vector<double> delays;
        std::vector<double> gains;
        delays.reserve(used);
        gains.reserve(used);
        for (std::size_t i = 0; i < used; ++i) {
            delays.push_back(drivers[i].delay);
            gains.push_back(drivers[i].gain);
        }
        // Only the beam's own values go in; cluster gain, cluster delay and mute are not passed to
        // the filters.
        return FIRSupport::beamToFir(beam->getBeamGain(), delays, gains, beam->getArrayEqFreq(),
                                     beam->getArrayEqTilt(), beam->getArrayEqGain());
    };

    std::vector<FIRFilter> filters = beamFilters(0);
    // The second beam is added only when there are exactly two; otherwise the first beam alone
    // sets the filters. Adding real and imaginary parts bin by bin gives the response of both
    // beams played together.
    if (beamsAgain == 2) {
        const std::vector<FIRFilter> second = beamFilters(1);
        if (!filters.empty() && filters.size() == second.size()) {
            for (std::size_t i = 0; i < filters.size(); ++i) {
                FIRFilter& a = filters[i];
                const FIRFilter& b = second[i];
                const std::size_t realCount = std::min(a.real.size(), b.real.size());
                for (std::size_t k = 0; k < realCount; ++k)
                    a.real[k] += b.real[k];
                const std::size_t imagCount = std::min(a.imag.size(), b.imag.size());
                for (std::size_t k = 0; k < imagCount; ++k)
                    a.imag[k] += b.imag[k];
            }
        }
    }

    std::size_t driver = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        for (std::size_t j = 0; j < result[i].size(); ++j) {
            if (driver + j >= filters.size())
                break;
            // The filters form one flat list across all loudspeakers, and driver is the offset of
            // the current one. After a loudspeaker with 16 transformers, the next one starts at
            // filter 16.
            const FIRFilter& source = filters[driver + j];
            result[i][j].frequencies = source.frequencies;
            result[i][j].real = source.real;
            result[i][j].imag = source.imag;
        }
        // The offset advances by the full transformer count, even if the inner loop stopped early,
        // so later loudspeakers keep their place in the list.
        driver += transformerCounts[i];
    }
    return result;
}

} // namespace orvale::acoustics
