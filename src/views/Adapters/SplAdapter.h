#pragma once

#include "acoustics/math/Geometry.h"
#include "src/data/Field/FieldManager.h"
#include "src/data/Field/IFieldMessenger.h"
#include "src/data/Spl/SplColorAdapter.h"
#include "src/data/Spl/SplTypes.h"
#include "src/data/ThreadedTaskQueue.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/Render/Entity.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace orvale {

class LoudspeakerClusterNode;
class Node;
class SplPropertiesControl;

namespace view {
class FieldEntity;
}

// What happened to the venue: the whole tree replaced or cleared, or one node added,
// changed or removed.
enum VenueChangeType : int
{
    VenueReplaced = 1,
    VenueNodeAdded = 2,
    VenueNodeChanged = 3,
    VenueNodeRemoved = 4
};

// The UI-side controller of the SPL map. It keeps one pairing for every listener
// surface (QuadNode) and every loudspeaker array (LoudspeakerClusterNode) of the venue,
// plus one for the median plane: the node, the field chunk the engine computes and the
// SPL layer (view::FieldEntity) drawn in the plan or side view. Venue changes cut the
// node's plane into a point grid on the adapter's worker queue and send the chunk to
// the engine side through the field manager; every 50 ms the adapter runs the finished
// tesselations' continuations, reads the engine side's messages and paints the levels
// through the SPL colour scale. It also stores the SPL settings panel's edits in the
// project's settings and pushes them back into the panel.
//
// One per main window, owned by it; does not take ownership of the panel. UI thread
// only, except the tesselation tasks, which touch only their own copies and the chunk
// (under its locks). Whoever hands the engine-side messenger (engineMessenger()) to the
// engine-side handler detaches it there before the adapter goes. Failures are logged
// at error level; nothing is thrown and nothing is shown to the user.
class SplAdapter : public AdapterBase, public field::IFieldMessenger, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // The four corners of a plane to be cut into field points (metres).
    struct QuadPoints
    {
        math::Vec3 p1;
        math::Vec3 p2;
        math::Vec3 p3;
        math::Vec3 p4;
    };

    enum SplType : int
    {
        NoSplType = 0,
        SurfaceSpl = 1,
        SpeakerSpl = 2,
        ChunkSpl = 3
    };

    enum NodeAction : int
    {
        AddNode = 1,
        RemoveNode = 2,
        ChangeNode = 3
    };

    // Corners of a cluster's medial plane in world coordinates; called with an empty
    // pointer for the median plane.
    using MedialPlaneFunction = std::function<QuadPoints(std::shared_ptr<LoudspeakerClusterNode>)>;

    // A node, its chunk and its layer, with the event stamps that order what happened
    // to them. Stamps come from one counter on the UI thread, so later events carry
    // larger stamps.
    struct Pairing
    {
        Pairing() = default;
        Pairing(SplType type, std::shared_ptr<Node> node, std::shared_ptr<field::FieldChunk> chunk,
                std::shared_ptr<view::FieldEntity> entity);

        // Whether the corners moved (the sum of the corner movements, each below the
        // tolerance counting as 0, reaches the tolerance); the corners are stored anyway.
        bool QuadChangedTestAndSet(const QuadPoints& points);
        // Empties the layer's SPL data and geometry, then stamps requestedIndex.
        void ClearEntity();

        // Stores the counter's value in the stamp, then advances the counter.
        static void Stamp(std::uint64_t& stamp);

        SplType type = NoSplType;
        std::shared_ptr<Node> node;
        std::shared_ptr<field::FieldChunk> chunk;
        std::shared_ptr<view::FieldEntity> entity;
        std::uint64_t changedIndex = 0;
        std::uint64_t sentIndex = 0;
        std::uint64_t receivedIndex = 0;
        std::uint64_t renderedIndex = 0;
        std::uint64_t requestedIndex = 0;
        QuadPoints quad;

    private:
        static std::uint64_t sm_eventIndex;
    };

    static constexpr double DEFAULT_LOW_SPL = 80.0;
    static constexpr double DEFAULT_HIGH_SPL = 110.0;

    // Does not take ownership of the panel.
    explicit SplAdapter(SplPropertiesControl* panel, QObject* parent = nullptr);
    ~SplAdapter() override;

    SplAdapter(const SplAdapter&) = delete;
    SplAdapter& operator=(const SplAdapter&) = delete;

    // Panel edits (bandwidth as SplTypes::Mode, frequency in Hz, resolution in metres).
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;

    // field::IFieldMessenger: forwarded unchanged to the UI-side messenger.
    std::shared_ptr<field::FieldMessage> GetFieldMessage() override;
    void PostFieldMessage(int type, const field::FieldMessage::ChunkList& owned) override;
    void PostFieldNotification(int type, const field::FieldMessage::NoticeList& notices) override;
    void PostFieldEvent(int type) override;
    std::shared_ptr<field::FieldMessage> GetOwnership(const field::FieldMessage::ChunkList& chunks) override;

    // Recolours every layer from its chunk's results.
    virtual void RerenderChunks();

    // The handle the engine-side handler takes its messages from.
    field::IFieldMessenger* engineMessenger() { return m_fieldManager.engineMessenger(); }
    field::FieldManager& fieldManager() { return m_fieldManager; }

    // Venue changes from the main window and the editing adapters.
    void VenueChanged(VenueChangeType kind, std::shared_ptr<Node> node);
    // Removes every pairing, last first.
    void Clean(bool keepPanel);
    // Rebuilds every pairing from the venue tree: all surfaces, then all arrays.
    void ReloadSplFromVenue(bool keepSelection);
    void ProcessSurface(NodeAction action, std::shared_ptr<Node> node, bool notify);
    void ProcessSpeaker(NodeAction action, std::shared_ptr<Node> node, bool notify);

    std::shared_ptr<view::FieldEntity> MakeFieldEntity(const std::shared_ptr<Node>& node,
                                                       const std::shared_ptr<field::FieldChunk>& chunk);
    Pairing* MakeSpeakerPairing(std::shared_ptr<Node> node);
    // The first pairing that matches any of the three (empty pointers match nothing),
    // or a new one appended with the three.
    Pairing* UpdatePairing(SplType type, std::shared_ptr<Node> node, std::shared_ptr<field::FieldChunk> chunk,
                           std::shared_ptr<view::FieldEntity> entity);
    Pairing* LookupPairing(std::shared_ptr<Node> node, std::shared_ptr<field::FieldChunk> chunk,
                           std::shared_ptr<view::FieldEntity> entity);

    void EnsureSideSplPlaneAdded();
    void TesselateSpeakerIfQuadChanged(Pairing* pairing, NodeAction action, bool notify);
    void TesselateAllSpeakers();
    void EnqueueTesselation(Pairing* pairing, double resolution, const math::Mat4& transform, NodeAction action,
                            bool notify, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                            const math::Vec3& p4);

    void RemovePairingFromSystem(Pairing* pairing, bool notify);
    void RemovePairing(std::shared_ptr<Node> node, std::shared_ptr<field::FieldChunk> chunk,
                       std::shared_ptr<view::FieldEntity> entity);

    // Shows or hides the layer of the pairing, of every pairing for null.
    void HandleEntityVisibilities(Pairing* pairing);
    void HandleEntityVisibility(std::shared_ptr<Node> node);

    // From the speakers/analysis tab.
    void SpeakerYawChanged(std::shared_ptr<Node> node);
    void ChangeSpeakerSelection(std::shared_ptr<Node> node);
    void ShowSPLMap(bool show);
    void SetAutoCalculate(bool on);
    void RecalculateSPL();
    int SpeakerCount() const;

    void setMedialPlaneFunction(MedialPlaneFunction function) { m_medialPlaneFunction = std::move(function); }

    // The 50 ms tick: finished tesselations first, then the engine side's messages.
    void ProcessFieldMessages();
    void UpdateChunkToEntity(std::shared_ptr<field::FieldChunk> chunk);
    // The SPL extent of the visible layers, from scratch.
    void UpdateStoredSplRange();
    // Widens the stored extent by the chunk's.
    void UpdateStoredSplRange(std::shared_ptr<field::FieldChunk> chunk);
    // Fits the displayed range to the visible data (30 dB wide, top at most 132 dB).
    void AdjustSplRange();
    void UpdateColorbar();
    void NextSplColor();
    // Copies the project's SPL settings into the panel.
    void FillUIPanel();

    SplTypes::Mode GetOctaveMode() const;
    void SetOctaveMode(SplTypes::Mode mode);
    double GetFrequencyCenter() const;
    void SetFrequencyCenter(double hz);
    void GetSplRange(double& low, double& high) const;
    // A range whose low end is above its high end is refused: the stored range stays.
    void SetSplRange(double low, double high);
    bool GetSplRelativeOrAbsolute() const;
    void SetSplRelativeOrAbsolute(bool relative);
    double GetSplDensity() const;
    void SetSplDensity(double metres);
    bool GetAutoAdjustSplRange() const;
    void SetAutoAdjustRange(bool on);

    std::string DebugFormatPairing(const Pairing* pairing, bool flag) const;
    std::string DebugFormatIndent(const std::string& first, const std::string& second) const;
    void DebugDump(const std::string& first, const std::string& second) const;
    void DebugDump(const std::string& first, const std::string& second,
                   const std::shared_ptr<field::FieldChunk>& chunk) const;
    void DebugDump(const std::string& first, const std::string& second, const Pairing* pairing) const;
    void DebugDump(const std::string& first, const std::string& second, const std::shared_ptr<Node>& node) const;
    void DebugDumpState();

    // A copy of the pairing list, in creation order.
    std::list<Pairing> pairings() const { return m_pairings; }
    const SplColorAdapter& colorAdapter() const { return m_colorAdapter; }
    std::shared_ptr<field::FieldChunk> sideSplChunk() const { return m_sideSplChunk; }
    bool isRemovedChunk(std::uint64_t chunkId) const { return m_removedChunkIds.count(chunkId) != 0; }
    void storedSplExtent(double& minimum, double& maximum) const
    {
        minimum = m_storedMinSpl;
        maximum = m_storedMaxSpl;
    }

signals:
    void RebuildAll();
    // sideView: the side view (else the plan view); add: add the entity to it (else remove).
    void EntityUpdate(bool sideView, bool add, view::EntityPtr entity);

private:
    Pairing* PairingOfChunk(const std::shared_ptr<field::FieldChunk>& chunk);
    // The range rule when automatic adjustment is on.
    void AdjustIfAutomatic();

    QTimer m_timer;
    field::FieldManager m_fieldManager;
    field::IFieldMessenger* m_messenger = nullptr;
    std::list<Pairing> m_pairings;
    std::set<std::uint64_t> m_removedChunkIds;
    SplColorAdapter m_colorAdapter;
    SplPropertiesControl* m_splPropertiesControl = nullptr;
    std::shared_ptr<field::FieldChunk> m_sideSplChunk;
    std::shared_ptr<Node> m_selectedSpeaker;
    MedialPlaneFunction m_medialPlaneFunction;
    bool m_autoCalculate = false;
    bool m_splMapVisible = true;
    double m_storedMinSpl = 0.0;
    double m_storedMaxSpl = 0.0;
    double m_splRangeWidth = 30.0;
    ThreadedTaskQueue m_taskQueue;
};

} // namespace orvale
