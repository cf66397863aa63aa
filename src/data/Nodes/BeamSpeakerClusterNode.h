#pragma once

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/DriverInformation.h"
#include "acoustics/cluster/LoudspeakerCluster.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"

#include <memory>
#include <string>
#include <vector>

namespace orvale {

// A beam-steering array: a loudspeaker array of one to three stacked modules whose
// cluster carries one or two steered beams. Every beam value is read from and
// written to the beam objects of the cluster, which apply their limits and
// recalculate. Only while a project file is read does the node keep beam settings
// of its own: the beams can be built only once every module is mounted, so the
// settings read wait as pending records until the last expected module arrives.
//
// Everything runs on the UI thread.
class BeamSpeakerClusterNode : public LoudspeakerClusterNode
{
public:
    // The settings of one beam, as saved and as snapshot around structural edits.
    struct BeamData
    {
        bool automatic = false;
        bool evenness = true;
        acoustics::BeamSteer::BeamAlgorithm algorithm = acoustics::BeamSteer::SymmetricalSpreadSteer;
        double gain = 0.0;                // dB
        double topRearDistance = 1.0;     // m
        double topRearAngle = 0.0;        // rad
        double bottomFrontDistance = 1.0; // m
        double bottomFrontAngle = 0.0;    // rad
        double steering = 0.0;            // rad
        double spreading = 0.0;           // rad
        bool smoothing = false;
    };

    explicit BeamSpeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster);
    ~BeamSpeakerClusterNode() override;

    // A new array around the cluster, owned by a shared pointer.
    static std::shared_ptr<BeamSpeakerClusterNode> Create(std::shared_ptr<acoustics::LoudspeakerCluster> cluster);

    // Mounts the module; the first module of a new array brings its first beam, and
    // the last module an array read from a file waits for brings the saved beams
    // and the saved cluster gain.
    void AddChild(const std::shared_ptr<Node>& child) override;

    // "BeamSpeakerClusterNode".
    std::string TypeName() const override;

    // The cluster node's keys, then "NumBeams", "NumModules" and per beam i the keys
    // "Automatic", "Evenness", "Algorithm", "Gain", "TopRearDistance", "TopRearAngle",
    // "BottomFrontDistance", "BottomFrontAngle", "Steering", "Spreading" and
    // "Smoothing", each followed by i.
    void ToPropertyMap(PropertyMap& map) const override;

    // A new array read from the map, waiting for "NumModules" modules (1 to 3, 1 when
    // the key is missing) to build its "NumBeams" beams (0 to 2). Null (logged with
    // the key) when a required key is missing or unreadable or a count or algorithm
    // is out of range. The cluster is registered once the node is added to the tree.
    static std::shared_ptr<Node> FromPropertyMap(const PropertyMap& map);

    // True while an array read from a file still waits for modules; such an array has
    // no beams, so a load that leaves one waiting is incomplete.
    bool waitingForModules() const { return m_pendingModules >= 1; }

    // The number of beams; 0 without a cluster.
    unsigned numBeams() const;
    // Adds one beam (symmetrical spread and steer) or removes the last one, towards n.
    void setNumBeams(unsigned n);

    // Beam i's values; the documented neutral value when the beam or its constraints
    // are absent.
    acoustics::BeamSteer::BeamAlgorithm algorithm(unsigned i) const;
    double gain(unsigned i) const;
    double topRearDistance(unsigned i) const;
    double topRearAngle(unsigned i) const;
    double bottomFrontDistance(unsigned i) const;
    double bottomFrontAngle(unsigned i) const;
    double steering(unsigned i) const;
    double spreading(unsigned i) const;
    bool smoothing(unsigned i) const;
    // Carried in the file only: always false.
    bool automatic(unsigned i) const;
    bool evenness(unsigned i) const;

    // Pass the values to beam i; nothing when the beam or its constraints are absent.
    void setGain(unsigned i, double gainDb);
    void setTopRearValues(unsigned i, double angle, double distance);
    void setBottomFrontValues(unsigned i, double angle, double distance);
    void setSteering(unsigned i, double angle);
    void setSpreading(unsigned i, double angle);
    void setSmoothing(unsigned i, bool on);
    // No effect.
    void setAutomatic(unsigned i, bool on);
    void setEvenness(unsigned i, bool on);

    // Replaces beam i by a beam of the algorithm that keeps its gain and aiming
    // points, within the new limits; nothing when the algorithm is unchanged.
    void setAlgorithm(unsigned i, acoustics::BeamSteer::BeamAlgorithm algorithm);

    // Beam i's engine objects; empty when absent.
    std::shared_ptr<acoustics::BeamSteer> beamSteer(unsigned i) const;
    std::shared_ptr<acoustics::BeamConstraints> beamConstraints(unsigned i) const;
    // One value of beam i's constraints, or the fallback when the beam does not exist.
    template <typename T>
    T constraintValue(unsigned i, T (acoustics::BeamConstraints::*getter)() const, T fallback) const
    {
        const auto constraints = beamConstraints(i);
        return constraints ? ((*constraints).*getter)() : fallback;
    }
    std::shared_ptr<const acoustics::BeamConstraints> constBeamConstraints(unsigned i) const;

    // Beam i's per-driver results and array EQ (dB, Hz, tilt); empty or 0 when absent.
    std::vector<acoustics::DriverInformation> driverInformation(unsigned i) const;
    double getArrayEqGain(unsigned i) const;
    double getArrayEqFreq(unsigned i) const;
    double getArrayEqTilt(unsigned i) const;

    // A snapshot of beam i; null when the beam or its constraints are absent.
    std::shared_ptr<BeamData> CopyConstraints(unsigned i) const;
    // Writes a snapshot's smoothing and aiming points back into beam i, without limits.
    void CopyConstraintsIn(unsigned i, std::shared_ptr<BeamData> data) const;
    // Copies the record into the beam (gain, then constraints) or into the constraints:
    // when loading, smoothing and the aiming points without limits; otherwise the
    // aiming points within the limits and no smoothing.
    static void CopyConstraintValues(const BeamData& data, std::shared_ptr<acoustics::BeamSteer> beam, bool loading);
    static void CopyConstraintValues(const BeamData& data, std::shared_ptr<acoustics::BeamConstraints> constraints,
                                     bool loading);

private:
    std::vector<BeamData> m_pendingBeams;
    int m_pendingModules = 0;
    double m_pendingClusterGain = 0.0;
};

} // namespace orvale
