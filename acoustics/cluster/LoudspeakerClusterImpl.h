#pragma once

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/core/CepstralBasis.h"
#include "acoustics/core/Decibel.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/core/Time.h"
#include "acoustics/loudspeakers/Connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvale::acoustics {

class Arrival;
class BeamSteerImpl;
class HardwareComponent;
class Polar;

/// The loudspeaker cluster. Its PropChange part is the cluster's change notifier (the
/// engine's change collection listens to it); its PropChangeListener part receives the
/// changes its beams report.
///
/// Derived state: the bill of materials, weight, bounds and loudspeaker numbering follow
/// the modules; the beam EQ table (one response per beam, loudspeaker and driver) and the
/// magnitude cap (a common attenuation of all beam arrivals when two beams together
/// would exceed the headroom) follow the beams and the gain.
class LoudspeakerClusterImpl : public LoudspeakerCluster, public PropChange, public PropChangeListener
{
public:
    /// Beam EQ table: per beam, loudspeaker cluster index -> transducer index -> response
    /// (magnitudes and delays in seconds, one per 1/3-octave band).
    using DriverEQ = std::unordered_map<std::uint64_t, CepstralBasis>;
    using LoudspeakerEQ = std::unordered_map<std::uint64_t, DriverEQ>;
    using BeamEQTable = std::vector<LoudspeakerEQ>;

    LoudspeakerClusterImpl();
    ~LoudspeakerClusterImpl() override;

    // Placement: stores the transform and notifies TransformChanged.
    void setTransform(math::Mat4 transform) override;

    // LoudspeakerCluster
    std::uint64_t getNumComponents() const override;
    void removeComponent(std::shared_ptr<HardwareComponent> component) override;
    void removeComponent(std::uint64_t index) override;
    bool canAddComponent(std::shared_ptr<HardwareComponent> component) const override;
    bool addComponent(std::shared_ptr<HardwareComponent> component) override;
    void setMute(bool mute) override;
    bool getMute() const override;
    void toggleMute() override;
    /// A NaN gain is refused: nothing changes and the current gain is returned.
    double setGain(double gainDb) override;
    double getGain() const override;
    double getHeadroom() const override;
    /// A delay that is not a finite number is refused: nothing changes and the current
    /// delay is returned.
    double setDelay(double delayMs) override;
    double getDelay() const override;
    bool hasBeamSupport() const override;
    bool addBeam(std::shared_ptr<BeamSteer> beam) override;
    bool replaceBeam(std::shared_ptr<BeamSteer> beam, std::uint64_t index) override;
    void removeBeam(std::shared_ptr<BeamSteer> beam) override;
    void removeBeam(std::uint64_t index) override;
    void removeAllBeams() override;
    std::shared_ptr<BeamSteer> getBeam(std::uint64_t index) const override;
    std::uint64_t getNumBeams() const override;
    std::uint32_t getMaxBeamsAllowed() const override;
    std::vector<BeamSteer::BeamAlgorithm> getAlgorithmTypes() const override;
    std::vector<std::vector<FIRFilter>> getFIRFilters() const override;
    const BOM& getBOM() const override;
    double getWeight() const override;
    math::BBox getBounds() const override;
    double getHeight() const override;
    double getWidth() const override;
    double getDepth() const override;
    /// Reacts to GainChanged (magnitude cap) and BeamChanged (beam EQ table, gain limit,
    /// magnitude cap), then forwards the change to the cluster's listeners.
    void onPropChange(PropChange::ChangeType type) override;

    // Component chain.
    std::shared_ptr<HardwareComponent> getFirst() const;
    std::shared_ptr<HardwareComponent> getLast() const;
    Connection::Position getDefaultAddToPosition() const;
    /// The first module for the positions above, left and back, else the last one.
    std::shared_ptr<HardwareComponent> getDefaultAddToComponent() const;
    /// False for the positions above, left and back (a new module goes before the
    /// existing one); true otherwise.
    static bool isInsertAfter(Connection::Position position);
    /// The first mounting point of existing (or of the component itself when existing is
    /// empty) named like the component at the connection's position; copied into
    /// connection when found.
    bool getValidConnection(const std::shared_ptr<HardwareComponent>& component,
                            const std::shared_ptr<HardwareComponent>& existing, Connection& connection) const;
    /// A matching mounting point exists and the cluster holds fewer than three modules.
    bool canAddComponent(const std::shared_ptr<HardwareComponent>& component,
                         const std::shared_ptr<HardwareComponent>& existing, const Connection& connection) const;
    /// Admits, inserts next to existing and places the component at the mounting point.
    bool addComponent(const std::shared_ptr<HardwareComponent>& component,
                      const std::shared_ptr<HardwareComponent>& existing, const Connection& connection);

    double getGain(Decibel::Unit unit) const;
    double getDelay(Time::Unit unit) const;

    /// Rebuilds bill, weight, bounds and loudspeaker numbering from the modules, re-applies
    /// the mute and re-binds every beam. Called with the cluster lock held.
    void updateInternalState();
    /// Numbers the loudspeakers 0, 1, 2 ... in child order.
    void updateLoudspeakerIndices();
    /// Re-binds one beam to the cluster's loudspeakers and recalculates it.
    void updateBeam(const std::shared_ptr<BeamSteerImpl>& beam);
    void updateAllBeams();

    // Beam equalisation and gain limits.
    /// Rebuilds the beam EQ table from the beams' driver records and resets the cap to 1.
    void updateBeamEQ();
    /// Multiplies the beam's response for that driver into basis (and adds its delay);
    /// nothing when the table holds no such entry.
    void applyBeamEQ(CepstralBasis& basis, std::uint64_t beam, std::uint64_t loudspeaker,
                     std::uint64_t transducer) const;
    /// Maximum cluster gain in dB, unclamped; the largest double without loudspeakers.
    double calcSpeakersMaxGain(double factor) const;
    /// calcSpeakersMaxGain(1.0) clamped to [-50, 50] dB.
    double calcMaxGain() const;
    /// Linear factor (at most 1) that keeps the peak of the beams' summed driver
    /// responses within the headroom.
    double calculateMultiBeamMagCap();

    /// Current cap factor of every band (all equal).
    CepstralBasis getMagnitudeCap() const;
    /// A copy of the beam EQ table.
    BeamEQTable getBeamEQTable() const;

    // Arrivals.
    /// One list of arrivals per point, in point order: per unmuted loudspeaker, per driver
    /// with a usable directivity, one arrival per beam (one when there are no beams).
    std::vector<std::vector<Arrival>> getArrivals(const std::vector<math::Vec3>& points) const;
    std::vector<Arrival> getArrivals(const math::Vec3& point) const;

    /// What collecting arrivals needs of the cluster and the air, taken at one moment: the
    /// sounding drivers in order with their venue-to-driver transforms, directivities,
    /// gains and beam responses, and the cap, delay, speed of sound and air loss. A
    /// calculation takes it once and collects every point with it.
    struct ArrivalSetup
    {
        struct Driver
        {
            math::Mat4 toDriver;
            std::shared_ptr<const Polar> polar;
            double gain = 1.0; ///< driver gain times cluster gain
            /// Per beam, the beam's response for this driver (none when the table lacks it).
            std::vector<std::optional<CepstralBasis>> beamEQ;
        };
        std::vector<Driver> drivers;
        std::size_t beams = 0;
        double clusterDelay = 0.0;
        double inverseSpeed = 0.0;
        /// Air loss per band as natural-log gain per metre (empty: no air loss).
        MemoryBlock<double> airLossPerMetre;
        MemoryBlock<double> cap;
    };
    /// The set-up of the cluster as it is now (no drivers when it is muted).
    std::shared_ptr<const ArrivalSetup> prepareArrivals() const;
    /// Appends the arrivals at point to out, as the list form gives them for that point.
    static void appendArrivals(const ArrivalSetup& setup, const math::Vec3& point, std::vector<Arrival>& out);

private:
    using Guard = std::lock_guard<std::recursive_timed_mutex>;

    void setCapGains(double factor);
    /// The table's response of the beam for that driver, or null; the caller holds the
    /// cluster lock.
    const CepstralBasis* findBeamEQ(std::uint64_t beam, std::uint64_t loudspeaker, std::uint64_t transducer) const;

    Connection::Position m_defaultAddToPosition = Connection::Below;
    BOM m_bom;
    double m_weight = 0.0;
    math::BBox m_bounds;
    bool m_mute = false;
    std::vector<std::shared_ptr<BeamSteerImpl>> m_beams;
    // Gain and delay are kept in the units they are set and read in (dB, ms), so that a
    // value set reads back bit for bit and a saved project reloads the same; the
    // calculation converts them (to a magnitude, to seconds) as it reads them.
    double m_gain = 0.0;
    Decibel::Unit m_gainUnit = Decibel::Unit::Decibel;
    double m_delay = 0.0;
    Time::Unit m_delayUnit = Time::Unit::Milliseconds;
    BeamEQTable m_beamEQ;
    CepstralBasis m_magnitudeCap;
};

} // namespace orvale::acoustics
