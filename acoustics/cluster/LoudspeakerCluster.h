#pragma once

#include "acoustics/beams/BeamSteer.h"
#include "acoustics/cluster/FIRFilter.h"
#include "acoustics/core/BOM.h"
#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/math/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orvale::acoustics {

class HardwareComponent;

/// One loudspeaker array placed in the venue: up to three catalogue modules mounted one
/// under another, with a cluster gain, a cluster delay, a mute switch and up to as many
/// steered beams as its loudspeakers allow.
///
/// The placement is the array's position and aim in the venue. The node part is the root
/// of the array's component tree (the modules are its children, in mounting order); its
/// uid is the cluster id that field-point sets may target.
///
/// Gains at this interface are dB, delays milliseconds.
class LoudspeakerCluster : public Placement, protected Node
{
public:
    /// A new cluster (its only implementation), object and control block in one allocation.
    static std::shared_ptr<LoudspeakerCluster> create();

    ~LoudspeakerCluster() override = default;

    LoudspeakerCluster(const LoudspeakerCluster&) = delete;
    LoudspeakerCluster& operator=(const LoudspeakerCluster&) = delete;

    /// The cluster id: the uid of the cluster's node part.
    using Node::getUid;

    /// Number of modules.
    virtual std::uint64_t getNumComponents() const = 0;
    /// Removes a module; nothing when it is not one of this cluster's modules.
    virtual void removeComponent(std::shared_ptr<HardwareComponent> component) = 0;
    /// Removes the module at a position of the child list; nothing past the end.
    virtual void removeComponent(std::uint64_t index) = 0;
    /// Whether the component could be mounted at the default place (below the last module).
    virtual bool canAddComponent(std::shared_ptr<HardwareComponent> component) const = 0;
    /// Mounts the component at the default place; false when it cannot be mounted there.
    virtual bool addComponent(std::shared_ptr<HardwareComponent> component) = 0;

    /// A muted cluster yields no arrivals; the flag is passed on to every loudspeaker.
    virtual void setMute(bool mute) = 0;
    virtual bool getMute() const = 0;
    virtual void toggleMute() = 0;

    /// Sets the cluster gain in dB, limited to the maximum gain and to at least -60 dB;
    /// returns the gain applied.
    virtual double setGain(double gainDb) = 0;
    virtual double getGain() const = 0;
    /// dB by which the gain may still rise (negative when it lies above the maximum).
    virtual double getHeadroom() const = 0;

    /// Sets the cluster delay in milliseconds (negative values become 0); returns the delay applied.
    virtual double setDelay(double delayMs) = 0;
    virtual double getDelay() const = 0;

    /// Beams.
    virtual bool hasBeamSupport() const = 0;
    virtual bool addBeam(std::shared_ptr<BeamSteer> beam) = 0;
    virtual bool replaceBeam(std::shared_ptr<BeamSteer> beam, std::uint64_t index) = 0;
    virtual void removeBeam(std::shared_ptr<BeamSteer> beam) = 0;
    virtual void removeBeam(std::uint64_t index) = 0;
    virtual void removeAllBeams() = 0;
    /// Beam i, or an empty pointer when i is out of range.
    virtual std::shared_ptr<BeamSteer> getBeam(std::uint64_t index) const = 0;
    virtual std::uint64_t getNumBeams() const = 0;
    /// The smallest number of beams any loudspeaker of the cluster supports; 0 without loudspeakers.
    virtual std::uint32_t getMaxBeamsAllowed() const = 0;
    /// The beam algorithms every loudspeaker of the cluster supports, ascending.
    virtual std::vector<BeamSteer::BeamAlgorithm> getAlgorithmTypes() const = 0;

    /// Per loudspeaker, per line transformer, the FIR filter response of that channel.
    virtual std::vector<std::vector<FIRFilter>> getFIRFilters() const = 0;

    /// The merged bills of materials of the modules.
    virtual const BOM& getBOM() const = 0;
    /// Kilograms.
    virtual double getWeight() const = 0;
    /// The union of the modules' bounds.
    virtual math::BBox getBounds() const = 0;
    virtual double getHeight() const = 0;
    virtual double getWidth() const = 0;
    virtual double getDepth() const = 0;

    /// Every change of the cluster, and every change its beams report, arrives here.
    virtual void onPropChange(PropChange::ChangeType type) = 0;

    /// The cluster lock, which guards the cluster's own state.
    std::recursive_timed_mutex& getClusterLock() const { return m_clusterLock; }

protected:
    LoudspeakerCluster() = default;

    mutable std::recursive_timed_mutex m_clusterLock;
};

} // namespace orvale::acoustics
