#pragma once

#include "acoustics/beams/IEQData.h"
#include "acoustics/loudspeakers/HardwareComponentImpl.h"
#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/loudspeakers/Transducer.h"
#include "acoustics/loudspeakers/Transformer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace orvale::acoustics {

class Polar;

/// The loudspeaker model. The data file reader builds one prototype per file; the
/// catalogue hands out copies made with the copy constructor. Only a copy carries the
/// electro-acoustic tree (loudspeaker node -> transformers -> the transducers they feed,
/// each transducer linked to its Polar). A copy shares the prototype's Polar objects and
/// beam EQ tables and owns everything else.
class LoudspeakerImpl : public virtual Loudspeaker, public virtual HardwareComponentImpl
{
public:
    /// Beam EQ table per algorithm code; an entry may hold an empty pointer.
    using EQTables = std::unordered_map<int, std::shared_ptr<IEQData>>;

    /// Used by the data file reader: empty model, placement at the origin.
    LoudspeakerImpl();
    /// A usable copy of a prototype: new node and placement, copied component data, new
    /// transformers and transducers, shared polars and EQ tables, tree built.
    LoudspeakerImpl(const LoudspeakerImpl& prototype);
    LoudspeakerImpl& operator=(const LoudspeakerImpl&) = delete;
    ~LoudspeakerImpl() override = default;

    std::uint32_t getClusterIndex() const override;
    /// Stored under the loudspeaker lock by the cluster that numbers its loudspeakers.
    void setClusterIndex(std::uint32_t index);
    void setMute(bool mute) override;
    bool getMute() const override;
    void toggleMute() override;
    bool hasBeamSupport() const override;
    std::int32_t getMaxBeams() const override { return m_maxBeams; }
    const std::vector<BeamSteer::BeamAlgorithm>& getAlgorithmTypes() const override { return m_algorithmTypes; }

    /// Stores the electro-acoustic parts: false, and nothing stored, when any list is
    /// empty; empty pointers are dropped and the lists sorted by polar id, transducer
    /// index and transformer id.
    bool setElectroAcoustic(std::vector<std::shared_ptr<Polar>> polars,
                            std::vector<std::shared_ptr<Transducer>> transducers,
                            std::vector<std::shared_ptr<Transformer>> transformers);

    /// Builds the electro-acoustic tree once: transformers become children of the
    /// loudspeaker, each transducer is linked to its polar, becomes a child of its
    /// transformer and is moved by the component transform. False on a second call, on an
    /// empty list, or when a transducer names a polar or transformer that does not exist
    /// (the transducers before it stay attached).
    bool initElectroAcoustic();

    const std::vector<std::shared_ptr<Polar>>& getPolars() const { return m_polars; }
    const std::vector<std::shared_ptr<Transformer>>& getTransformers() const { return m_transformers; }
    const std::vector<std::shared_ptr<Transducer>>& getTransducers() const { return m_transducers; }
    const EQTables& getBeamEQTables() const { return m_eqTables; }
    bool isElectroAcousticBuilt() const { return m_treeBuilt; }

    /// Guards the cluster index and the mute flag.
    std::recursive_timed_mutex& getLoudspeakerLock() const { return m_lock; }

private:
    friend class LoudspeakerFile;

    mutable std::recursive_timed_mutex m_lock;
    std::vector<std::shared_ptr<Polar>> m_polars;
    std::vector<std::shared_ptr<Transformer>> m_transformers;
    std::vector<std::shared_ptr<Transducer>> m_transducers;
    bool m_treeBuilt = false;
    std::uint32_t m_clusterIndex = 0;
    bool m_mute = false;
    std::int32_t m_maxBeams = 0;
    std::vector<BeamSteer::BeamAlgorithm> m_algorithmTypes;
    EQTables m_eqTables;
};

} // namespace orvale::acoustics
