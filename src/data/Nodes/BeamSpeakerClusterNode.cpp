/*
 * Connects an array node to the beams of its acoustics cluster and saves and restores them through
 * a property map. The accessors look the beam up in the cluster on each call, so no second copy of
 * its values can go stale. Loading takes two stages: FromPropertyMap checks the counts and beam
 * keys and stores records, then AddChild turns them into beams when the expected number of modules
 * is reached. Changing the algorithm means replacing the beam object, so its settings travel
 * through a BeamData snapshot.
 */
#include "src/data/Nodes/BeamSpeakerClusterNode.h"

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/math/Angle.h"

#include <string>

namespace orvale {

namespace {

// ToPropertyMap and FromPropertyMap share these keys. Changing one makes maps saved under the old
// name unreadable, except for the optional module count.
const char* const kNumBeamsKey = "NumBeams";
const char* const kNumModulesKey = "NumModules";
const char* const kClusterGainKey = "ClusterGain";
const char* const kAutomaticKey = "Automatic";
const char* const kEvennessKey = "Evenness";
const char* const kAlgorithmKey = "Algorithm";
const char* const kGainKey = "Gain";
const char* const kTopRearDistanceKey = "TopRearDistance";
const char* const kTopRearAngleKey = "TopRearAngle";
const char* const kBottomFrontDistanceKey = "BottomFrontDistance";
const char* const kBottomFrontAngleKey = "BottomFrontAngle";
const char* const kSteeringKey = "Steering";
const char* const kSpreadingKey = "Spreading";
const char* const kSmoothingKey = "Smoothing";

// An array has one to three modules and at most two beams.
constexpr long long kMinModules = 1;
// The limits are long long like the numbers ReadInteger fills in, so a huge count is compared
// before any narrowing cast.
constexpr long long kMaxModules = 3;
constexpr long long kMaxBeams = 2;

std::string Indexed(const char* key, unsigned index)
{
    // Key of one beam's value: "Gain" with index 1 gives "Gain1".
    return key + std::to_string(index);
}

std::shared_ptr<acoustics::BeamSteer> NewBeam(acoustics::BeamSteer::BeamAlgorithm algorithm)
{
    // The result can be null for an algorithm without a beam, so code passing on a read or
    // requested algorithm must test it.
    return acoustics::BeamSteerFactory::instance().createBeam(algorithm);
}

} // namespace

BeamSpeakerClusterNode::BeamSpeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster)
    : LoudspeakerClusterNode(std::move(cluster))
{
}

BeamSpeakerClusterNode::~BeamSpeakerClusterNode() = default;

std::shared_ptr<BeamSpeakerClusterNode> BeamSpeakerClusterNode::Create(
    std::shared_ptr<acoustics::LoudspeakerCluster> cluster)
{
    return std::make_shared<BeamSpeakerClusterNode>(std::move(cluster));
}

void BeamSpeakerClusterNode::AddChild(const std::shared_ptr<Node>& child)
{
    // The base method returns nothing, so a refused child shows only as an unchanged child count.
    const std::size_t before = children().size();
    LoudspeakerClusterNode::AddChild(child);
    if (children().size() == before || !cluster())
        return; // refused: nothing changed

    if (m_pendingModules < 1) {
        // A new array gets its first beam with its first module.
        if (cluster()->getNumBeams() == 0)
            cluster()->addBeam(NewBeam(acoustics::BeamSteer::SymmetricalSpreadSteer));
    } else if (static_cast<std::size_t>(m_pendingModules) == children().size()) {
        // Reached only when the count matches exactly: with two modules expected, the first one
        // builds nothing and the second builds all the saved beams. The values are copied in
        // loading mode, so they return as saved and not as limited.
        for (const BeamData& record : m_pendingBeams) {
            auto beam = NewBeam(record.algorithm);
            if (!beam)
                continue; // no beam for algorithm 0
            cluster()->addBeam(beam);
            CopyConstraintValues(record, beam, true);
        }
        // Ends the waiting state; modules added from now on take the branch for new arrays.
        m_pendingModules = 0;
        // The gain read with the map was limited by an array without modules.
        setClusterGain(m_pendingClusterGain);
    }
}

std::string BeamSpeakerClusterNode::TypeName() const
{
    return "BeamSpeakerClusterNode";
}

void BeamSpeakerClusterNode::ToPropertyMap(PropertyMap& map) const
{
    LoudspeakerClusterNode::ToPropertyMap(map);
    // The beams of the cluster are what gets saved; records still pending for a load are not
    // consulted.
    const unsigned beams = numBeams();
    map[kNumBeamsKey] = std::to_string(beams);
    map[kNumModulesKey] = std::to_string(children().size());
    // Supplies the default of each number as the fallback passed to NumberToText.
    const BeamData neutral;
    for (unsigned i = 0; i < beams; ++i) {
        const auto number = [&map, i](const char* key, double value, double fallback) {
            const std::string indexed = Indexed(key, i);
            map[indexed] = NumberToText(indexed, value, fallback);
        };
        // Both flags are written as a constant false. They cannot be left out, because
        // FromPropertyMap refuses a beam that lacks either key.
        AddToPropertyMap(map, Indexed(kAutomaticKey, i), false);
        AddToPropertyMap(map, Indexed(kEvennessKey, i), false);
        // Stored as the number of the enumerator, so renumbering the algorithms would change the
        // meaning of saved maps.
        map[Indexed(kAlgorithmKey, i)] = std::to_string(static_cast<int>(algorithm(i)));
        number(kGainKey, gain(i), neutral.gain);
        number(kTopRearDistanceKey, topRearDistance(i), neutral.topRearDistance);
        number(kTopRearAngleKey, topRearAngle(i), neutral.topRearAngle);
        number(kBottomFrontDistanceKey, bottomFrontDistance(i), neutral.bottomFrontDistance);
        number(kBottomFrontAngleKey, bottomFrontAngle(i), neutral.bottomFrontAngle);
        number(kSteeringKey, steering(i), neutral.steering);
        number(kSpreadingKey, spreading(i), neutral.spreading);
        AddToPropertyMap(map, Indexed(kSmoothingKey, i), smoothing(i));
    }
}

std::shared_ptr<Node> BeamSpeakerClusterNode::FromPropertyMap(const PropertyMap& map)
{
    // The return type is spelled out because a bare nullptr would not be deduced as a node
    // pointer. The caller can then log the key and leave in one statement.
    const auto fail = [](const std::string& key) -> std::shared_ptr<Node> {
        LogUnreadableProperty(key);
        return nullptr;
    };

    long long numBeams = 0;
    if (!ReadInteger(map, kNumBeamsKey, numBeams) || numBeams < 0 || numBeams > kMaxBeams)
        return fail(kNumBeamsKey);
    // Only a missing key gives the default of one module; a key that is present but unreadable or
    // outside 1 to 3 still fails.
    long long numModules = kMinModules;
    if (map.count(kNumModulesKey) != 0
        && (!ReadInteger(map, kNumModulesKey, numModules) || numModules < kMinModules || numModules > kMaxModules))
        return fail(kNumModulesKey);
    double clusterGain = 0.0;
    if (!ReadNumber(map, kClusterGainKey, clusterGain))
        return fail(kClusterGainKey);

    // All records are read before the node is created, so a bad key in the second beam leaves no
    // partly filled array behind.
    std::vector<BeamData> records;
    for (unsigned i = 0; i < static_cast<unsigned>(numBeams); ++i) {
        BeamData record;
        // Each reader stores the key it is about to read here. The chain of tests below stops at
        // the first failure, so key then names exactly the value that could not be read.
        std::string key;
        const auto readBool = [&](const char* name, bool& out) {
            key = Indexed(name, i);
            return ReadFromPropertyMap(map, key, out);
        };
        const auto readNumber = [&](const char* name, double& out) {
            key = Indexed(name, i);
            return ReadNumber(map, key, out);
        };
        long long algorithm = 0;
        const auto readAlgorithm = [&]() {
            key = Indexed(kAlgorithmKey, i);
            return ReadInteger(map, key, algorithm) && algorithm >= acoustics::BeamSteer::None
                   && algorithm <= acoustics::BeamSteer::AsymmetricalSpiral;
        };
        if (!readBool(kAutomaticKey, record.automatic) || !readBool(kEvennessKey, record.evenness)
            || !readAlgorithm() || !readNumber(kGainKey, record.gain)
            || !readNumber(kTopRearDistanceKey, record.topRearDistance)
            || !readNumber(kTopRearAngleKey, record.topRearAngle)
            || !readNumber(kBottomFrontDistanceKey, record.bottomFrontDistance)
            || !readNumber(kBottomFrontAngleKey, record.bottomFrontAngle)
            || !readNumber(kSteeringKey, record.steering) || !readNumber(kSpreadingKey, record.spreading)
            || !readBool(kSmoothingKey, record.smoothing))
            return fail(key);
        // readAlgorithm has already limited the number to the range from None to
        // AsymmetricalSpiral.
        record.algorithm = static_cast<acoustics::BeamSteer::BeamAlgorithm>(algorithm);
        records.push_back(record);
    }

    // The node starts with a fresh cluster and no modules. The settings go into the pending fields
    // instead of into beams, and AddChild applies them later.
    auto node = Create(acoustics::LoudspeakerCluster::create());
    if (!node->UpdateFromPropertyMap(map))
        return nullptr;
    node->setNumBeams(static_cast<unsigned>(numBeams)); // no modules yet: no beam is taken
    node->m_pendingModules = static_cast<int>(numModules);
    node->m_pendingClusterGain = clusterGain;
    node->m_pendingBeams.insert(node->m_pendingBeams.end(), records.begin(), records.end());
    return node;
}

unsigned BeamSpeakerClusterNode::numBeams() const
{
    return cluster() ? static_cast<unsigned>(cluster()->getNumBeams()) : 0u;
}

void BeamSpeakerClusterNode::setNumBeams(unsigned n)
{
    if (!cluster())
        return;
    // One call moves the count by at most one: going from 0 beams to 2 takes two calls. Removal
    // takes the highest index, so the remaining beams keep theirs.
    const unsigned beams = numBeams();
    if (beams < n)
        cluster()->addBeam(NewBeam(acoustics::BeamSteer::SymmetricalSpreadSteer));
    else if (beams > n)
        cluster()->removeBeam(static_cast<std::uint64_t>(beams - 1));
}

std::shared_ptr<acoustics::BeamSteer> BeamSpeakerClusterNode::beamSteer(unsigned i) const
{
    // The accessors for single beams all come through here, so an index past the last beam ends as
    // null and from there as a fallback value or a skipped write.
    if (!cluster() || i >= cluster()->getNumBeams())
        return nullptr;
    return cluster()->getBeam(i);
}

std::shared_ptr<acoustics::BeamConstraints> BeamSpeakerClusterNode::beamConstraints(unsigned i) const
{
    auto beam = beamSteer(i);
    return beam ? beam->getBeamConstraints() : nullptr;
}

std::shared_ptr<const acoustics::BeamConstraints> BeamSpeakerClusterNode::constBeamConstraints(unsigned i) const
{
    // The same constraints object as beamConstraints() returns, seen through a const pointer; it
    // is not a copy and follows later changes.
    return beamConstraints(i);
}

acoustics::BeamSteer::BeamAlgorithm BeamSpeakerClusterNode::algorithm(unsigned i) const
{
    auto beam = beamSteer(i);
    return beam ? beam->getAlgorithm() : acoustics::BeamSteer::SymmetricalSpreadSteer;
}

double BeamSpeakerClusterNode::gain(unsigned i) const
{
    auto beam = beamSteer(i);
    return beam ? beam->getBeamGain() : 0.0;
}

double BeamSpeakerClusterNode::topRearDistance(unsigned i) const
{
    // T is deduced from the getter and from the fallback, so the fallback must be a double: a
    // plain 0 would not compile.
    return constraintValue(i, &acoustics::BeamConstraints::getTopDistance, 0.0);
}

double BeamSpeakerClusterNode::topRearAngle(unsigned i) const
{
    return constraintValue(i, &acoustics::BeamConstraints::getTopAngle, 0.0);
}

double BeamSpeakerClusterNode::bottomFrontDistance(unsigned i) const
{
    return constraintValue(i, &acoustics::BeamConstraints::getBottomDistance, 0.0);
}

double BeamSpeakerClusterNode::bottomFrontAngle(unsigned i) const
{
    return constraintValue(i, &acoustics::BeamConstraints::getBottomAngle, 0.0);
}

double BeamSpeakerClusterNode::steering(unsigned i) const
{
    return constraintValue(i, &acoustics::BeamConstraints::getSteering, 0.0);
}

double BeamSpeakerClusterNode::spreading(unsigned i) const
{
    return constraintValue(i, &acoustics::BeamConstraints::getSpreading, 0.0);
}

bool BeamSpeakerClusterNode::smoothing(unsigned i) const
{
    return constraintValue(i, &acoustics::BeamConstraints::getSmoothing, false);
}

bool BeamSpeakerClusterNode::automatic(unsigned) const
{
    return false;
}

bool BeamSpeakerClusterNode::evenness(unsigned) const
{
    return false;
}

void BeamSpeakerClusterNode::setGain(unsigned i, double gainDb)
{
    // The gain belongs to the beam itself, yet a beam without constraints is left alone too, like
    // in the other setters.
    if (auto beam = beamSteer(i); beam && beam->getBeamConstraints())
        beam->setBeamGain(gainDb);
}

void BeamSpeakerClusterNode::setTopRearValues(unsigned i, double angle, double distance)
{
    // The constraints write the limited values back into these by-value parameters, so the caller
    // does not see them. Read topRearAngle() and topRearDistance() afterwards to learn what was
    // accepted. The angle comes first here, while BeamData lists the distance first.
    if (auto constraints = beamConstraints(i))
        constraints->setTopValues(angle, distance);
}

void BeamSpeakerClusterNode::setBottomFrontValues(unsigned i, double angle, double distance)
{
    if (auto constraints = beamConstraints(i))
        constraints->setBottomValues(angle, distance);
}

void BeamSpeakerClusterNode::setSteering(unsigned i, double angle)
{
    if (auto constraints = beamConstraints(i))
        constraints->setSteering(angle);
}

void BeamSpeakerClusterNode::setSpreading(unsigned i, double angle)
{
    if (auto constraints = beamConstraints(i))
        constraints->setSpreading(angle);
}

void BeamSpeakerClusterNode::setSmoothing(unsigned i, bool on)
{
    if (auto constraints = beamConstraints(i))
        constraints->setSmoothing(on);
}

void BeamSpeakerClusterNode::setAutomatic(unsigned, bool)
{
}

void BeamSpeakerClusterNode::setEvenness(unsigned, bool)
{
}

void BeamSpeakerClusterNode::setAlgorithm(unsigned i, acoustics::BeamSteer::BeamAlgorithm algorithm)
{
    // The snapshot has to be taken before replaceBeam(), because index i refers to the new beam
    // afterwards. It is also null for a beam without constraints, which stops the change.
    const std::shared_ptr<BeamData> snapshot = CopyConstraints(i);
    auto beam = beamSteer(i);
    if (!beam || !snapshot || beam->getAlgorithm() == algorithm)
        return;
    auto replacement = NewBeam(algorithm);
    if (!replacement)
        return;
    // The new beam joins the cluster first and receives the old gain and aiming points second.
    // Passing false applies the limits of the new beam, so a distance it does not allow may come
    // out different.
    cluster()->replaceBeam(replacement, i);
    CopyConstraintValues(*snapshot, replacement, false);
}

std::vector<acoustics::DriverInformation> BeamSpeakerClusterNode::driverInformation(unsigned i) const
{
    auto beam = beamSteer(i);
    return beam ? beam->getDriverInformation() : std::vector<acoustics::DriverInformation>();
}

double BeamSpeakerClusterNode::getArrayEqGain(unsigned i) const
{
    auto beam = beamSteer(i);
    // A result of 0.0 does not tell a missing beam from a beam with zero gain; beamSteer(i) does.
    return beam ? beam->getArrayEqGain() : 0.0;
}

double BeamSpeakerClusterNode::getArrayEqFreq(unsigned i) const
{
    auto beam = beamSteer(i);
    return beam ? beam->getArrayEqFreq() : 0.0;
}

double BeamSpeakerClusterNode::getArrayEqTilt(unsigned i) const
{
    auto beam = beamSteer(i);
    return beam ? beam->getArrayEqTilt() : 0.0;
}

std::shared_ptr<BeamSpeakerClusterNode::BeamData> BeamSpeakerClusterNode::CopyConstraints(unsigned i) const
{
    auto beam = beamSteer(i);
    auto constraints = beam ? beam->getBeamConstraints() : nullptr;
    if (!constraints)
        return nullptr;
    // Automatic and evenness are not filled in and keep the BeamData defaults, as the beam holds
    // neither.
    auto data = std::make_shared<BeamData>();
    data->algorithm = beam->getAlgorithm();
    data->gain = beam->getBeamGain();
    data->topRearDistance = constraints->getTopDistance();
    data->topRearAngle = constraints->getTopAngle();
    data->bottomFrontDistance = constraints->getBottomDistance();
    data->bottomFrontAngle = constraints->getBottomAngle();
    data->steering = constraints->getSteering();
    data->spreading = constraints->getSpreading();
    data->smoothing = constraints->getSmoothing();
    return data;
}

void BeamSpeakerClusterNode::CopyConstraintsIn(unsigned i, std::shared_ptr<BeamData> data) const
{
    if (!data)
        return;
    // Picks the constraints overload, so the gain and algorithm in the record are not restored.
    // The method can be const because only the cluster's object changes, not the node.
    if (auto constraints = beamConstraints(i))
        CopyConstraintValues(*data, constraints, true);
}

void BeamSpeakerClusterNode::CopyConstraintValues(const BeamData& data, std::shared_ptr<acoustics::BeamSteer> beam,
                                                  bool loading)
{
    if (!beam)
        return;
    // The gain is set even when the beam has no constraints; the overload called next then returns
    // at its null test.
    beam->setBeamGain(data.gain);
    CopyConstraintValues(data, beam->getBeamConstraints(), loading);
}

void BeamSpeakerClusterNode::CopyConstraintValues(const BeamData& data,
                                                  std::shared_ptr<acoustics::BeamConstraints> constraints,
                                                  bool loading)
{
    if (!constraints)
        return;
    // Loading restores the complete record unchanged. The other branch passes on only the two
    // aiming points, so steering, spreading and smoothing from the record are not handed to a
    // replacement beam.
    if (loading) {
        constraints->setSmoothing(data.smoothing);
        constraints->loadValues(math::Angle(data.topRearAngle), data.topRearDistance,
                                math::Angle(data.bottomFrontAngle), data.bottomFrontDistance, data.steering,
                                data.spreading);
    } else {
        // The setters write the limited values back; the record keeps its own.
        double angle = data.topRearAngle;
        double distance = data.topRearDistance;
        constraints->setTopValues(angle, distance);
        // Both variables are loaded again from the record, since setTopValues may have overwritten
        // them with the limited top values.
        angle = data.bottomFrontAngle;
        distance = data.bottomFrontDistance;
        constraints->setBottomValues(angle, distance);
    }
}

} // namespace orvale
