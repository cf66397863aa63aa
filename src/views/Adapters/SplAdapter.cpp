/*
 * Keeps one sound level layer for each venue surface and each loudspeaker array, plus a median
 * plane shown while no array is selected. A venue change finds or makes a pairing of node, chunk
 * and entity, and the task queue cuts the chunk's grid. A continuation then posts the chunk to the
 * engine side. A timer tick runs those continuations and takes returned chunks, whose levels are
 * painted into the entity. Stamps from one shared counter order change, request, sending, receipt
 * and painting, and visibility is decided from them. Display settings live in the project, and
 * changing them repaints from results already held.
 */
#include "src/views/Adapters/SplAdapter.h"

#include "acoustics/core/Bandwidth.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/math/MathUtil.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldGenerator.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <sstream>
#include <vector>

namespace orvale {

namespace {

using field::FieldChunk;
using field::FieldMessage;

// With a tick of 50 ms these bounds allow at most 2000 continuations and 200 messages a second.
// The rest waits for the next tick, so a burst of results cannot hold up the timer's thread for
// long.
constexpr int kContinuationsPerTick = 100;
constexpr int kMessagesPerTick = 10;
constexpr int kTickMs = 50;
// These two limit only the automatic range of AdjustSplRange. Values typed in the panel are held
// to the project's own checks in SetSplRange instead.
constexpr double kHighestTop = 132.0;
constexpr double kLowestBottom = 36.0;
// The painted scale reaches this far beyond both ends of the colour range: for a range of 60 to
// 100 the texels span 54 to 106, so levels a little outside the range still differ in the texture.
constexpr double kTextureMargin = 6.0;
constexpr double kLowestCentreFrequency = 5.0;
// 25 * 2^-52: below this, corner movements count as none.
constexpr double kCornerTolerance = 25.0 * std::numeric_limits<double>::epsilon();

void LogError(const char* text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

ProjectSettings* Settings()
{
    return ProjectDefinition::instance()->projectSettings();
}

// May be null. Callers test the result and carry on without an engine.
std::shared_ptr<acoustics::IOrvaleAcoustics> Engine()
{
    return OrvaleApp::CurrentEngine();
}

// A null node gives false here and in IsCluster, so the median plane, whose pairing has no node,
// counts as neither a surface nor an array.
bool IsQuad(const std::shared_ptr<Node>& node)
{
    return std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
}

bool IsCluster(const std::shared_ptr<Node>& node)
{
    return std::dynamic_pointer_cast<LoudspeakerClusterNode>(node) != nullptr;
}

// The value arrives either as the registered enum or as a plain number, the form in which
// FillUIPanel hands the mode to the panel, so both are accepted.
SplTypes::Mode ModeOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<SplTypes::Mode>())
        return value.value<SplTypes::Mode>();
    return static_cast<SplTypes::Mode>(value.toInt());
}

// The colour function handed to the layers and the colour bar: a copy of the scale, so
// that a holder outliving the adapter never reaches back into it.
std::function<QColor(double)> ColorFunction(const SplColorAdapter& scale)
{
    return [scale](double spl) { return scale.GetColor(spl); };
}

std::string FormatPoint(const math::Vec3& p)
{
    std::ostringstream out;
    out << "((" << p.x << ',' << p.y << ',' << p.z << "))";
    return out.str();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Pairing

std::uint64_t SplAdapter::Pairing::sm_eventIndex = 1;

SplAdapter::Pairing::Pairing(SplType type_, std::shared_ptr<Node> node_, std::shared_ptr<field::FieldChunk> chunk_,
                             std::shared_ptr<view::FieldEntity> entity_)
    : type(type_), node(std::move(node_)), chunk(std::move(chunk_)), entity(std::move(entity_))
{
}

// The counter is shared by all pairings and rises with each stamp, so two stamps are never equal
// and the larger one is the later event. The comparisons in HandleEntityVisibilities and
// UpdateChunkToEntity depend on this.
void SplAdapter::Pairing::Stamp(std::uint64_t& stamp)
{
    stamp = sm_eventIndex++;
}

// Compares the corners in order and stores the new ones in the same call, so asking twice with the
// same points gives true at most once unless a corner is NaN. Callers must act on a true answer,
// because the change will not be reported again.
bool SplAdapter::Pairing::QuadChangedTestAndSet(const QuadPoints& points)
{
    const math::Vec3* fresh[4] = {&points.p1, &points.p2, &points.p3, &points.p4};
    math::Vec3* stored[4] = {&quad.p1, &quad.p2, &quad.p3, &quad.p4};
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double squared = (*fresh[i] - *stored[i]).LengthSquared();
        // The tolerance is applied to the squared distance, so a corner moved by less than about
        // 7.5e-8 adds nothing. One that counts adds at least that much, far above the tolerance of
        // about 5.6e-15 tested at the end, so a single moved corner is enough.
        if (!(squared < kCornerTolerance))
            sum += std::sqrt(squared);
        *stored[i] = *fresh[i];
    }
    // A NaN corner counts as a change.
    return !(sum < kCornerTolerance);
}

// Empties the layer but keeps the entity and its pairing, so the next results can fill it again.
// Both dirty flags are needed because geometry and levels go together. With the texels gone,
// HandleEntityVisibilities no longer keeps a surface's old map on show while new levels are
// awaited.
void SplAdapter::Pairing::ClearEntity()
{
    if (entity) {
        // No values: the texels go (the colour function is only sampled for the map).
        entity->SetSplValues({}, 0.0, 1.0, [](double) { return QColor(); });
        entity->points_.clear();
        entity->triangles_.clear();
        entity->SetTextureInfo({}, {}, 0, 0);
        entity->geometryDirty_ = true;
        entity->splCacheDirty_ = true;
        entity->setDirty(true);
    }
    Stamp(requestedIndex);
}

// ---------------------------------------------------------------------------------------
// Construction

SplAdapter::SplAdapter(SplPropertiesControl* panel, QObject* parent)
    : AdapterBase(parent)
    , m_messenger(m_fieldManager.uiMessenger())
    , m_colorAdapter(SplColorAdapter::kCoolToWarm, DEFAULT_LOW_SPL, DEFAULT_HIGH_SPL)
    , m_splPropertiesControl(panel)
{
    m_colorAdapter.SetSplRange(DEFAULT_LOW_SPL, DEFAULT_HIGH_SPL);
    m_colorAdapter.setColorType(SplColorAdapter::kHueRamp);
    // The queue and the timer start before the panel is filled. FillUIPanel ends in
    // UpdateColorbar, which replaces the default range set above with the project's stored one
    // when there is a panel.
    m_taskQueue.Start();
    connect(&m_timer, &QTimer::timeout, this, &SplAdapter::ProcessFieldMessages);
    m_timer.start(kTickMs);
    FillUIPanel();
}

SplAdapter::~SplAdapter()
{
    // The order matters: with the timer stopped no tick can run a continuation or take a result
    // while the pairings go, and with the queue stopped no further grids are cut. The panel
    // pointer is cleared before Clean so that nothing below reaches a panel that may already be
    // gone.
    m_timer.stop();
    m_taskQueue.Stop();
    m_splPropertiesControl = nullptr;
    Clean(true);
}

// ---------------------------------------------------------------------------------------
// Messenger

std::shared_ptr<FieldMessage> SplAdapter::GetFieldMessage()
{
    return m_messenger->GetFieldMessage();
}

void SplAdapter::PostFieldMessage(int type, const FieldMessage::ChunkList& owned)
{
    m_messenger->PostFieldMessage(type, owned);
}

void SplAdapter::PostFieldNotification(int type, const FieldMessage::NoticeList& notices)
{
    m_messenger->PostFieldNotification(type, notices);
}

void SplAdapter::PostFieldEvent(int type)
{
    m_messenger->PostFieldEvent(type);
}

std::shared_ptr<FieldMessage> SplAdapter::GetOwnership(const FieldMessage::ChunkList& chunks)
{
    return m_messenger->GetOwnership(chunks);
}

// ---------------------------------------------------------------------------------------
// Venue changes and pairings

void SplAdapter::VenueChanged(VenueChangeType kind, std::shared_ptr<Node> node)
{
    // A replaced venue only empties the adapter. The layers of the new venue come from
    // ReloadSplFromVenue or from its nodes being reported one by one.
    if (kind == VenueReplaced) {
        Clean(false);
        return;
    }
    NodeAction action;
    switch (kind) {
    case VenueNodeAdded:
        action = AddNode;
        break;
    case VenueNodeChanged:
        action = ChangeNode;
        break;
    case VenueNodeRemoved:
        action = RemoveNode;
        break;
    default:
        return;
    }
    // Kinds of node other than arrays and surfaces have no layer and are ignored.
    if (IsCluster(node))
        ProcessSpeaker(action, node, true);
    else if (IsQuad(node))
        ProcessSurface(action, node, true);
}

// Adding and changing share one path: whether a pairing exists decides what happens, not the
// action given. A change reported for an unknown surface therefore creates its layer, and a second
// add for a known one is sent as a recalculation rather than as a new chunk.
void SplAdapter::ProcessSurface(NodeAction action, std::shared_ptr<Node> node, bool notify)
{
    if (action == RemoveNode) {
        if (node)
            RemovePairingFromSystem(LookupPairing(node, nullptr, nullptr), notify);
        return;
    }
    if (action != AddNode && action != ChangeNode)
        return;

    const auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    if (!quad) {
        HandleEntityVisibilities(nullptr);
        return;
    }
    NodeAction request = ChangeNode;
    Pairing* pairing = LookupPairing(node, nullptr, nullptr);
    if (pairing) {
        // From here the levels last received are older than the change, so the map no longer
        // counts as current until a newer result has been both received and painted.
        Pairing::Stamp(pairing->changedIndex);
    } else {
        auto chunk = std::make_shared<FieldChunk>(FieldChunk::Plan);
        auto entity = MakeFieldEntity(node, chunk);
        if (!entity) {
            LogError("Chunk or field entity not allocated in process surface");
            HandleEntityVisibilities(nullptr);
            return;
        }
        pairing = UpdatePairing(SurfaceSpl, node, chunk, entity);
        if (!pairing) {
            LogError("UpdatePairing not allocated in process surface");
            HandleEntityVisibilities(nullptr);
            return;
        }
        request = AddNode;
    }

    // The grid lies at listener height above the surface, whether or not the surface's
    // own listener height is switched on.
    const double height = quad->listenerHeight();
    const auto lifted = [height](math::Vec3 p) {
        p.z += height;
        return p;
    };
    // The last map stays while the outline stays (a change of levels only); a surface
    // moved, reshaped or lifted shows its plain fill until the levels of its new grid
    // come, never the old map at the old place.
    const math::Mat4& transform = quad->transform();
    // The outline in world coordinates serves only the comparison. The queued task gets the local
    // corners and the transform and multiplies them itself, so passing the outline there would
    // apply the transform twice.
    const QuadPoints corners{lifted(quad->p1()), lifted(quad->p2()), lifted(quad->p3()), lifted(quad->p4())};
    const QuadPoints outline{transform.TransformPoint(corners.p1), transform.TransformPoint(corners.p2),
                             transform.TransformPoint(corners.p3), transform.TransformPoint(corners.p4)};
    // The comparison stands first so that it also runs for a new surface and stores its outline.
    // Otherwise the first later change would look like a move and empty a valid map.
    if (pairing->QuadChangedTestAndSet(outline) && request == ChangeNode)
        pairing->ClearEntity();
    // Queued even when the outline is unchanged, because the levels may still be out of date and
    // the chunk has to reach the engine side again.
    EnqueueTesselation(pairing, Settings()->splResolution(), transform, request, notify, corners.p1, corners.p2,
                       corners.p3, corners.p4);
    // The vertical planes may depend on the size of the venue, which this surface can have
    // altered. Each plane is cut again only if its own corners moved. Without automatic
    // calculation they wait for RecalculateSPL or SetAutoCalculate.
    if (m_autoCalculate)
        TesselateAllSpeakers();
    HandleEntityVisibilities(nullptr);
}

// A new array gets its grid at once, whatever the calculation mode, while a known one is cut again
// only under automatic calculation. The array notification is posted before the grid is queued, so
// the receiver hears of the array before a chunk for it arrives. Removing the last array also
// takes away the median plane and empties the surface maps.
void SplAdapter::ProcessSpeaker(NodeAction action, std::shared_ptr<Node> node, bool notify)
{
    if (action == AddNode || action == ChangeNode) {
        // Comes before the node test, so a call with a null node still creates or updates the
        // median plane.
        EnsureSideSplPlaneAdded();
        if (!IsCluster(node))
            return;
        if (Pairing* pairing = LookupPairing(node, nullptr, nullptr)) {
            if (notify)
                PostFieldNotification(FieldMessage::ArrayPlaneUpdated, {node});
            Pairing::Stamp(pairing->changedIndex);
            if (m_autoCalculate)
                TesselateSpeakerIfQuadChanged(pairing, ChangeNode, notify);
            return;
        }
        Pairing* pairing = MakeSpeakerPairing(node);
        if (!pairing) {
            LogError("UpdatePairing not allocated in process speaker");
            return;
        }
        if (notify)
            PostFieldNotification(FieldMessage::ArrayPlaneAdded, {node});
        TesselateSpeakerIfQuadChanged(pairing, AddNode, notify);
        // Layers are hidden while there are no arrays, so the first one can change the visibility
        // of every layer. Later arrays leave that condition as it is.
        if (SpeakerCount() == 1)
            HandleEntityVisibilities(nullptr);
        return;
    }
    if (action != RemoveNode)
        return;

    // A null node removes nothing but still reaches the check below, so it can clear a median
    // plane left without arrays.
    RemovePairingFromSystem(node ? LookupPairing(node, nullptr, nullptr) : nullptr, notify);
    if (SpeakerCount() > 0)
        return;
    // The last array went: the median plane goes too, and no layer has anything to show.
    if (m_sideSplChunk)
        RemovePairingFromSystem(PairingOfChunk(m_sideSplChunk), true);
    m_sideSplChunk.reset();
    for (auto& pairing : m_pairings)
        pairing.ClearEntity();
}

// Makes a hidden layer and announces it to the views its chunk is meant for: plan, side or both. A
// null chunk or one without a destination gives an entity that no view is told about. Returns
// null, after logging, if construction throws.
std::shared_ptr<view::FieldEntity> SplAdapter::MakeFieldEntity(const std::shared_ptr<Node>& node,
                                                               const std::shared_ptr<FieldChunk>& chunk)
{
    const std::string name = "FieldEntity for " + (node ? node->name() : std::string("null"));
    std::shared_ptr<view::FieldEntity> entity;
    try {
        entity = std::make_shared<view::FieldEntity>(name);
    } catch (const std::exception&) {
        entity.reset();
    }
    if (!entity) {
        LogError("Could not create FieldEntity in MakeFieldEntity");
        return {};
    }
    // Hidden before the signals go out, so a view never shows the layer without levels.
    // HandleEntityVisibilities decides later when it appears.
    entity->setVisible(false);
    const int destination = chunk ? chunk->destination : FieldChunk::None;
    if (destination == FieldChunk::Plan || destination == FieldChunk::All)
        emit EntityUpdate(false, true, entity);
    if (destination == FieldChunk::Side || destination == FieldChunk::All)
        emit EntityUpdate(true, true, entity);
    return entity;
}

SplAdapter::Pairing* SplAdapter::MakeSpeakerPairing(std::shared_ptr<Node> node)
{
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Side);
    auto entity = MakeFieldEntity(node, chunk);
    if (!entity) {
        LogError("Chunk or field entity not allocated in process speaker");
        return nullptr;
    }
    return UpdatePairing(SpeakerSpl, node, chunk, entity);
}

// Returns an existing pairing if any of the three parts already belongs to one. The other parts
// passed in are then dropped and do not replace those stored, so one node never gets two chunks.
SplAdapter::Pairing* SplAdapter::UpdatePairing(SplType type, std::shared_ptr<Node> node,
                                               std::shared_ptr<FieldChunk> chunk,
                                               std::shared_ptr<view::FieldEntity> entity)
{
    if (Pairing* found = LookupPairing(node, chunk, entity))
        return found;
    m_pairings.emplace_back(type, std::move(node), std::move(chunk), std::move(entity));
    return &m_pairings.back();
}

// Finds the first pairing that shares any non-null argument; null arguments match nothing. The
// median plane has no node, so it can be found only by its chunk or entity.
SplAdapter::Pairing* SplAdapter::LookupPairing(std::shared_ptr<Node> node, std::shared_ptr<FieldChunk> chunk,
                                               std::shared_ptr<view::FieldEntity> entity)
{
    for (auto& pairing : m_pairings) {
        if ((node && pairing.node == node) || (chunk && pairing.chunk == chunk) ||
            (entity && pairing.entity == entity))
            return &pairing;
    }
    return nullptr;
}

SplAdapter::Pairing* SplAdapter::PairingOfChunk(const std::shared_ptr<FieldChunk>& chunk)
{
    return chunk ? LookupPairing(nullptr, chunk, nullptr) : nullptr;
}

// The chunk kept in m_sideSplChunk is what marks the median plane's pairing, which is otherwise an
// array pairing without a node. Later calls find it and cost one comparison of corners unless the
// plane has moved.
void SplAdapter::EnsureSideSplPlaneAdded()
{
    if (!m_sideSplChunk) {
        Pairing* pairing = MakeSpeakerPairing(nullptr);
        if (!pairing) {
            LogError("Cannot obtain median plane spl pairing");
            return;
        }
        m_sideSplChunk = pairing->chunk;
    }
    TesselateSpeakerIfQuadChanged(PairingOfChunk(m_sideSplChunk), AddNode, true);
}

// The plane function gets a null array for the median plane and must cope with it. It returns
// world coordinates, hence the identity transform. Without a plane function nothing is stored, so
// the first call after one is set still sees a change and cuts the grid.
void SplAdapter::TesselateSpeakerIfQuadChanged(Pairing* pairing, NodeAction action, bool notify)
{
    if (pairing == nullptr) {
        LogError("TesselateSpeaker called on nullptr");
        return;
    }
    if (!m_medialPlaneFunction)
        return;
    const QuadPoints plane = m_medialPlaneFunction(std::dynamic_pointer_cast<LoudspeakerClusterNode>(pairing->node));
    if (pairing->QuadChangedTestAndSet(plane))
        EnqueueTesselation(pairing, Settings()->splResolution(), math::Mat4::Identity(), action, notify, plane.p1,
                           plane.p2, plane.p3, plane.p4);
}

// Covers the array planes and the median plane but not the surfaces, which ProcessSurface queues
// on each of their changes.
void SplAdapter::TesselateAllSpeakers()
{
    std::vector<Pairing*> planes;
    for (auto& pairing : m_pairings)
        if (IsCluster(pairing.node) || (m_sideSplChunk && pairing.chunk == m_sideSplChunk))
            planes.push_back(&pairing);
    for (Pairing* pairing : planes)
        TesselateSpeakerIfQuadChanged(pairing, ChangeNode, true);
}

// Splits the work in two: the task cuts the grid, and the continuation, run later from
// ProcessFieldMessages, posts the chunk. With notify false the grid is cut but never sent. The
// resolution is the one given at queueing time, so a later change of density does not affect work
// already queued.
void SplAdapter::EnqueueTesselation(Pairing* pairing, double resolution, const math::Mat4& transform,
                                    NodeAction action, bool notify, const math::Vec3& p1, const math::Vec3& p2,
                                    const math::Vec3& p3, const math::Vec3& p4)
{
    if (pairing == nullptr || !pairing->chunk)
        return;
    Pairing::Stamp(pairing->requestedIndex);
    std::shared_ptr<FieldChunk> chunk = pairing->chunk;
    if (chunk->destination == FieldChunk::Side) {
        // The side plane of an array hears only that array.
        const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterNode>(pairing->node);
        if (cluster && cluster->cluster())
            chunk->SetClusterId(static_cast<std::int64_t>(cluster->cluster()->getUid()));
    }

    // Everything is captured by value. The shared chunk stays alive even if its pairing is removed
    // meanwhile, and no pointer to the pairing is kept, because the pairing may be gone when the
    // task runs.
    auto task = [chunk, resolution, transform, p1, p2, p3, p4] {
        field::FieldGenerator::TesselateQuad(chunk, resolution, transform.TransformPoint(p1),
                                             transform.TransformPoint(p2), transform.TransformPoint(p3),
                                             transform.TransformPoint(p4));
        // The points are in world coordinates now.
        std::lock_guard<std::recursive_timed_mutex> guard(chunk->lock);
        chunk->transform = math::Mat4::Identity();
    };
    auto continuation = [this, notify, action, chunk] {
        if (!notify)
            return;
        // The pairing went while the grid was being cut: sending the chunk now would
        // bring it back into the engine side with nobody left to remove it.
        if (isRemovedChunk(chunk->id))
            return;
        PostFieldMessage(action == AddNode ? FieldMessage::AddChunks : FieldMessage::Recalculate, {chunk});
        // The owner is looked up again rather than captured, for the same reason: a pairing
        // pointer taken at queueing time could be stale by now.
        if (Pairing* owner = PairingOfChunk(chunk))
            Pairing::Stamp(owner->sentIndex);
    };
    m_taskQueue.EnqueueTask(std::move(task), std::move(continuation));
}

// Tells both views, since either or both may hold the layer, then posts the removal, and erases
// the pairing last. Posting comes first because it needs the chunk. A null pairing is accepted, so
// callers can pass a lookup result directly.
void SplAdapter::RemovePairingFromSystem(Pairing* pairing, bool notify)
{
    if (pairing == nullptr)
        return;
    // A copy: the receivers of the signals below may change the list.
    const Pairing removed = *pairing;
    if (removed.entity) {
        emit EntityUpdate(true, false, removed.entity);
        emit EntityUpdate(false, false, removed.entity);
    }
    if (notify) {
        if (removed.chunk)
            PostFieldMessage(FieldMessage::RemoveChunks, {removed.chunk});
        // The median plane is of the array type but has no node, so no array notification is
        // posted for it.
        if (removed.type == SpeakerSpl && removed.node)
            PostFieldNotification(FieldMessage::ArrayPlaneRemoved, {removed.node});
    }
    RemovePairing(removed.node, removed.chunk, removed.entity);
    if (SpeakerCount() == 0)
        HandleEntityVisibilities(nullptr);
}

// Erases every pairing that shares a non-null part with the arguments, starting over after each
// erase because the iterator is no longer valid. The last clause matters only when all three
// arguments are null: it then matches a pairing that is empty in the same way.
void SplAdapter::RemovePairing(std::shared_ptr<Node> node, std::shared_ptr<FieldChunk> chunk,
                               std::shared_ptr<view::FieldEntity> entity)
{
    for (;;) {
        auto it = std::find_if(m_pairings.begin(), m_pairings.end(), [&](const Pairing& p) {
            return (node && p.node == node) || (chunk && p.chunk == chunk) || (entity && p.entity == entity) ||
                   (p.node == node && p.chunk == chunk && p.entity == entity);
        });
        if (it == m_pairings.end())
            return;
        // Results and continuations for this chunk may still be under way. Its id is remembered so
        // that they are dropped when they arrive.
        if (it->chunk)
            m_removedChunkIds.insert(it->chunk->id);
        m_pairings.erase(it);
    }
}

// With a null argument all layers are updated, otherwise only the one given. No layer shows while
// the map is switched off or there are no arrays.
void SplAdapter::HandleEntityVisibilities(Pairing* pairing)
{
    const bool shown = m_splMapVisible && SpeakerCount() > 0;
    const auto apply = [this, shown](Pairing& p) {
        if (!p.entity)
            return;
        bool visible = false;
        if (const auto quad = std::dynamic_pointer_cast<QuadNode>(p.node)) {
            // Shown once results newer than the last change have been painted. While automatic
            // calculation brings the new ones, the last map painted stays in their place: the
            // surface alone is only a faint backdrop here, nearly black in the dark theme. A
            // change of the surface's outline has emptied the map (ProcessSurface).
            const bool current = p.changedIndex < p.receivedIndex && p.receivedIndex < p.renderedIndex;
            // For example, stamps of changed 12, received 15 and rendered 16 make the map current.
            // A new change stamped 17 makes it stale, and it then stays visible only under
            // automatic calculation and only while it still has texels.
            const bool awaited = m_autoCalculate && !p.entity->texels().empty();
            visible = shown && quad->visible() && (current || awaited);
        } else {
            // The comparison also holds when both sides are null: with no array selected, the
            // median plane, whose node is null, is the side layer shown.
            visible = shown && p.node.get() == m_selectedSpeaker.get();
        }
        if (p.entity->visible() != visible)
            p.entity->setVisible(visible);
    };
    if (pairing != nullptr) {
        apply(*pairing);
        return;
    }
    for (auto& p : m_pairings)
        apply(p);
}

void SplAdapter::HandleEntityVisibility(std::shared_ptr<Node> node)
{
    Pairing* pairing = node ? LookupPairing(node, nullptr, nullptr) : nullptr;
    if (pairing == nullptr) {
        LogError("Null entity visibility in HandleEntityVisibility");
        return;
    }
    HandleEntityVisibilities(pairing);
}

// Removes the pairings from the back through the same paths as single removals, so the engine side
// and the views hear of each one. Taking the last array also removes the median plane, so one turn
// can drop two pairings. Without a venue root it returns before removing anything.
void SplAdapter::Clean(bool keepPanel)
{
    Venue* venue = ProjectDefinition::instance()->venue();
    if (venue == nullptr || !venue->root()) {
        LogError("Missing root node in clean SPL maps");
        return;
    }
    while (!m_pairings.empty()) {
        const std::size_t before = m_pairings.size();
        Pairing& last = m_pairings.back();
        if (last.type == SpeakerSpl && last.node)
            ProcessSpeaker(RemoveNode, last.node, true);
        else if (last.type == SurfaceSpl && last.node)
            ProcessSurface(RemoveNode, last.node, true);
        else
            RemovePairingFromSystem(&last, true);
        // Each turn must shorten the list. If one does not, the pairing is dropped directly and
        // its chunk id remembered, so the loop ends in any case.
        if (m_pairings.size() >= before) {
            // Cannot happen with consistent pairings; never loop on one.
            if (m_pairings.back().chunk)
                m_removedChunkIds.insert(m_pairings.back().chunk->id);
            m_pairings.pop_back();
        }
    }
    m_selectedSpeaker.reset();
    m_sideSplChunk.reset();
    // The destructor passes true, as its panel pointer is already cleared and FillUIPanel would
    // only log an error.
    if (!keepPanel) {
        if (m_splPropertiesControl != nullptr)
            m_splPropertiesControl->setLastFrequency(QString());
        FillUIPanel();
    }
}

// Drops all layers and builds them anew from the venue tree. Surfaces come first: under automatic
// calculation each one triggers TesselateAllSpeakers, which finds nothing to do while no arrays
// are paired.
void SplAdapter::ReloadSplFromVenue(bool keepSelection)
{
    // Clean resets the selection, so the node is held here and put back once the new pairings
    // exist.
    const std::shared_ptr<Node> remembered = m_selectedSpeaker;
    Clean(false);
    Venue* venue = ProjectDefinition::instance()->venue();
    if (venue == nullptr || !venue->root()) {
        LogError("Missing root node in update SPL maps");
        return;
    }
    const std::shared_ptr<Node> root = venue->root();
    for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
        if (IsQuad(*it))
            ProcessSurface(AddNode, *it, true);
    for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
        if (IsCluster(*it))
            ProcessSpeaker(AddNode, *it, true);
    if (keepSelection) {
        m_selectedSpeaker = remembered;
        HandleEntityVisibilities(nullptr);
    }
    emit RebuildAll();
}

// The old map would lie in the wrong plane after a turn, so it is emptied at once. The plane is
// cut again straight away only under automatic calculation; otherwise the layer stays empty until
// a recalculation is asked for.
void SplAdapter::SpeakerYawChanged(std::shared_ptr<Node> node)
{
    Pairing* pairing = node ? LookupPairing(node, nullptr, nullptr) : nullptr;
    if (pairing == nullptr || !pairing->entity)
        return;
    pairing->ClearEntity();
    ProcessSpeaker(ChangeNode, node, true);
}

// A null node clears the selection and brings up the median plane instead. Only visibility
// changes; no levels are calculated for it.
void SplAdapter::ChangeSpeakerSelection(std::shared_ptr<Node> node)
{
    m_selectedSpeaker = std::move(node);
    HandleEntityVisibilities(nullptr);
}

void SplAdapter::ShowSPLMap(bool show)
{
    if (const auto engine = Engine()) {
        if (show)
            engine->StartEngine();
        else
            engine->StopEngine();
    }
    // The flag and the event do not depend on an engine, so the map can be switched on before
    // there is one.
    m_splMapVisible = show;
    PostFieldEvent(show ? FieldMessage::MapShown : FieldMessage::MapHidden);
    HandleEntityVisibilities(nullptr);
}

void SplAdapter::SetAutoCalculate(bool on)
{
    if (const auto engine = Engine())
        engine->SetAutocalc(on);
    // Set before the planes are looked at. Arrays changed while the mode was off were stamped but
    // not cut again, and switching it on catches up with them.
    m_autoCalculate = on;
    if (on)
        TesselateAllSpeakers();
    // Without automatic calculation no new levels come for a changed surface.
    HandleEntityVisibilities(nullptr);
}

// Planes that moved are queued first and their chunks posted by their continuations. The
// calculation request travels through the same queue as an empty task, so it cannot overtake them.
void SplAdapter::RecalculateSPL()
{
    TesselateAllSpeakers();
    // After every tesselation queued so far: the queue keeps order.
    m_taskQueue.EnqueueTask({}, [this] { PostFieldEvent(FieldMessage::Calculate); });
}

// The median plane does not count, as its pairing has no node. That is how the callers can tell
// that the last array has gone while that plane still exists.
int SplAdapter::SpeakerCount() const
{
    return static_cast<int>(
        std::count_if(m_pairings.begin(), m_pairings.end(), [](const Pairing& p) { return IsCluster(p.node); }));
}

// ---------------------------------------------------------------------------------------
// Results

void SplAdapter::ProcessFieldMessages()
{
    m_taskQueue.ExecuteContinuations(kContinuationsPerTick);
    for (int n = 0; n < kMessagesPerTick; ++n) {
        const std::shared_ptr<FieldMessage> message = GetFieldMessage();
        if (!message)
            return;
        if (message->type == FieldMessage::Recalculate) {
            for (const auto& chunk : message->owned) {
                if (!chunk) {
                    LogError("Unknown chunk returned from engine");
                    continue;
                }
                // The new results must be promoted and the receipt stamped before painting,
                // because UpdateChunkToEntity takes over new geometry only when the receipt is
                // later than the last painting.
                chunk->PromoteData();
                if (Pairing* pairing = PairingOfChunk(chunk))
                    Pairing::Stamp(pairing->receivedIndex);
                else
                    LogError("Unknown chunk returned from engine");
                UpdateChunkToEntity(chunk);
            }
        } else if (message->type == FieldMessage::CalculationFinished) {
            // Done once when a calculation ends, not for each chunk, so the range is taken from
            // the full set of levels and the colours do not jump while chunks come in.
            if (Settings()->splAutoAdjustRange())
                AdjustSplRange();
        }
        // Dropping the message gives its chunks back to the manager.
    }
}

// Turns the results held by a chunk into texels, using the bandwidth, frequency and range in force
// now. It therefore serves both new results and a mere change of display settings, the latter
// without a new calculation. It returns early, leaving the old map, when there are no results or
// they do not fit the grid.
void SplAdapter::UpdateChunkToEntity(std::shared_ptr<FieldChunk> chunk)
{
    if (!chunk || isRemovedChunk(chunk->id))
        return;

    const ProjectSettings* settings = Settings();
    const double low = settings->splLowValue();
    const double high = settings->splHighValue();
    const auto bandwidth = static_cast<acoustics::Bandwidth>(settings->splOctaveMode());
    const double frequency = settings->splFrequencyCenter();

    std::vector<math::Vec3> positions;
    std::vector<double> values;
    FieldChunk::Mesh mesh;
    math::Mat4 transform;
    {
        // Results and mesh are read together, so that they belong to one grid.
        std::lock_guard<std::recursive_timed_mutex> guard(chunk->lock);
        const std::shared_ptr<acoustics::FieldPointsData> results = chunk->results;
        if (!results)
            return;
        const std::vector<acoustics::FieldPoint> points = results->getPoints();
        mesh = chunk->CopyMesh();
        // A grid cut again after the calculation began can differ in size from the results. A mesh
        // of 8 columns and 5 rows, for instance, is painted only with exactly 40 points.
        if (points.size() != static_cast<std::size_t>(mesh.columns) * static_cast<std::size_t>(mesh.rows))
            return;
        acoustics::DataSet::LevelList levels;
        chunk->GetSpl(levels, bandwidth, frequency);
        transform = chunk->transform;

        // A point that no sound reaches (or a failed sum) is painted in the bottom
        // colour; the layer never sees a non-finite level.
        const double bottom = low - kTextureMargin;
        const double top = high + kTextureMargin;
        positions.reserve(points.size());
        values.reserve(std::min(points.size(), levels.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            positions.emplace_back(points[i].x, points[i].y, points[i].z);
            if (i < levels.size()) {
                const double level = levels[i].second;
                // Positive infinity takes the top value; negative infinity and NaN both fail the
                // comparison with zero and take the bottom one.
                values.push_back(std::isfinite(level) ? level : (level > 0.0 ? top : bottom));
            }
        }
    }

    Pairing* pairing = PairingOfChunk(chunk);
    if (pairing == nullptr) {
        LogError("Cannot find pairing in UpdateChunkToEntity");
        return;
    }
    const std::shared_ptr<view::FieldEntity>& entity = pairing->entity;
    if (entity && !values.empty() && !positions.empty() && !mesh.triangles.empty()) {
        // True for the first painting after a receipt, for example received 20 and rendered 14. A
        // repaint with other colours finds rendered 21 and replaces only the levels, leaving
        // points and triangles alone.
        if (pairing->renderedIndex < pairing->receivedIndex) {
            entity->points_ = std::move(positions);
            entity->triangles_.assign(mesh.triangles.begin(), mesh.triangles.end());
            entity->SetTextureInfo(mesh.pointColumns, mesh.pointRows, mesh.columns, mesh.rows);
            entity->geometryDirty_ = true;
            entity->setDirty(true);
        }
        entity->SetSplValues(values, low - kTextureMargin, high + kTextureMargin, ColorFunction(m_colorAdapter));
        entity->setTransform(transform);
    }
    // Must follow the geometry test above, which reads the old value, and precede the visibility
    // check, which needs the new one.
    Pairing::Stamp(pairing->renderedIndex);
    HandleEntityVisibilities(pairing);
}

// Repainting raises only the rendered stamp. A surface changed since its last receipt therefore
// does not become current through a new colour or frequency.
void SplAdapter::RerenderChunks()
{
    std::vector<std::pair<std::shared_ptr<FieldChunk>, std::shared_ptr<view::FieldEntity>>> layers;
    for (const auto& pairing : m_pairings)
        if (pairing.chunk)
            layers.emplace_back(pairing.chunk, pairing.entity);
    for (const auto& [chunk, entity] : layers) {
        UpdateChunkToEntity(chunk);
        // Needed because a repaint without new geometry does not mark the entity dirty in
        // UpdateChunkToEntity.
        if (entity)
            entity->setDirty(true);
    }
}

// Starts from an inverted range so that the first chunk with results sets both ends. Hidden layers
// are left out, so the range fits what is on screen; with nothing to measure the maximum stays at
// its lowest value.
void SplAdapter::UpdateStoredSplRange()
{
    m_storedMinSpl = std::numeric_limits<double>::max();
    m_storedMaxSpl = -std::numeric_limits<double>::max();
    for (const auto& pairing : m_pairings)
        if (pairing.chunk && pairing.entity && pairing.entity->visible())
            UpdateStoredSplRange(pairing.chunk);
}

void SplAdapter::UpdateStoredSplRange(std::shared_ptr<FieldChunk> chunk)
{
    if (!chunk)
        return;
    // Untouched when the chunk has no result set: it then contributes nothing.
    double minimum = m_storedMinSpl;
    double maximum = m_storedMaxSpl;
    chunk->GetMinMax(minimum, maximum);
    if (minimum < m_storedMinSpl)
        m_storedMinSpl = minimum;
    if (maximum > m_storedMaxSpl)
        m_storedMaxSpl = maximum;
}

// Fits the range to the loudest visible level, keeping a fixed width below it. With a width of 40,
// a maximum of 118.4 gives 78 to 118, one of 140 is capped to give 92 to 132, and one of 60 gives
// 36 to 60.
void SplAdapter::AdjustSplRange()
{
    UpdateStoredSplRange();
    // Also stops here when no visible layer has results, since the maximum is then hugely
    // negative.
    if (!(m_storedMaxSpl > m_splRangeWidth))
        return;
    const double top = std::round(std::min(m_storedMaxSpl, kHighestTop));
    const double bottom = std::max(kLowestBottom, top - m_splRangeWidth);
    SetSplRange(bottom, top);
    // A top below the lowest bottom makes no range: SetSplRange refused it, and the
    // panel keeps showing the range in force.
    double low = 0.0;
    double high = 0.0;
    GetSplRange(low, high);
    if (m_splPropertiesControl != nullptr && low == bottom && high == top)
        m_splPropertiesControl->updateMinMaxBoundProperties(bottom, top);
    UpdateColorbar();
}

void SplAdapter::AdjustIfAutomatic()
{
    if (Settings()->splAutoAdjustRange())
        AdjustSplRange();
}

// Brings the colour scale, the bar's range and its colour function in line with the project. The
// panel holds a copy of the scale, so this must be called again after each change of range or
// colour type.
void SplAdapter::UpdateColorbar()
{
    if (m_splPropertiesControl == nullptr) {
        LogError("Missing splPropertiesControl_");
        return;
    }
    double low = 0.0;
    double high = 0.0;
    GetSplRange(low, high);
    m_colorAdapter.SetSplRange(low, high);
    m_splPropertiesControl->setColorbarRange(low, high);
    m_splPropertiesControl->setColorFunction(ColorFunction(m_colorAdapter));
}

// Steps to the next colour type and wraps from kCyclicHue to kGreyRamp. The layers are painted
// through copies of the scale, so they must be repainted for the change to show.
void SplAdapter::NextSplColor()
{
    const int type = m_colorAdapter.colorType();
    m_colorAdapter.setColorType(type < SplColorAdapter::kCyclicHue ? type + 1 : SplColorAdapter::kGreyRamp);
    RerenderChunks();
    UpdateColorbar();
}

// ---------------------------------------------------------------------------------------
// Display settings

void SplAdapter::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    // Only finished value changes are handled; other events of the panel's fields are ignored.
    if (event != BoundPropertyEvent::ValueChanged)
        return;
    ProjectSettings* settings = Settings();
    switch (PropertyFieldId::ItemId(name)) {
    case PropertyFieldId::Spl_Mode: {
        const SplTypes::Mode mode = ModeOf(value);
        if (mode != settings->splOctaveMode()) {
            settings->setSplOctaveMode(mode);
            RerenderChunks();
        }
        AdjustIfAutomatic();
        break;
    }
    case PropertyFieldId::Spl_Freq:
        SetFrequencyCenter(value.toDouble());
        AdjustIfAutomatic();
        break;
    // Each end is checked together with the stored other end. With a range of 60 to 100, a new
    // minimum of 110 is refused by SetSplRange and nothing is stored.
    case PropertyFieldId::Spl_Min_dB:
        SetSplRange(value.toDouble(), settings->splHighValue());
        break;
    case PropertyFieldId::Spl_Max_dB:
        SetSplRange(settings->splLowValue(), value.toDouble());
        break;
    case PropertyFieldId::Spl_Adjust_Spl_Range:
        AdjustSplRange();
        break;
    case PropertyFieldId::Spl_Auto_Adjust:
        SetAutoAdjustRange(value.toBool());
        break;
    case PropertyFieldId::Spl_Relative_Or_Absolute:
        // Stored inverted.
        settings->setSplRelative(!value.toBool());
        break;
    case PropertyFieldId::Spl_Res:
        SetSplDensity(value.toDouble());
        break;
    default:
        break;
    }
}

// Copies the project's settings to the panel. The closing UpdateColorbar also puts the project's
// range into the colour scale, so the layers painted afterwards use it.
void SplAdapter::FillUIPanel()
{
    if (m_splPropertiesControl == nullptr) {
        LogError("Missing splPropertiesControl_");
        return;
    }
    const ProjectSettings* settings = Settings();
    SplPropertiesControl* panel = m_splPropertiesControl;
    panel->updateBoundPropertyValue(PropertyFieldId::ItemString(PropertyFieldId::Spl_Mode),
                                    static_cast<int>(settings->splOctaveMode()));
    panel->updateBoundPropertyValue(PropertyFieldId::ItemString(PropertyFieldId::Spl_Freq),
                                    settings->splFrequencyCenter());
    // Both ends at once: pushed one by one, a stored range lying wholly above (or below)
    // the one shown would have its first end refused by the panel's order check.
    panel->updateMinMaxBoundProperties(settings->splLowValue(), settings->splHighValue());
    panel->updateBoundPropertyValue(PropertyFieldId::ItemString(PropertyFieldId::Spl_Auto_Adjust),
                                    settings->splAutoAdjustRange());
    panel->updateBoundPropertyValue(PropertyFieldId::ItemString(PropertyFieldId::Spl_Res), settings->splResolution());
    UpdateColorbar();
}

SplTypes::Mode SplAdapter::GetOctaveMode() const
{
    return Settings()->splOctaveMode();
}

// Unlike a change made in the panel, this does not adjust the range afterwards, even when
// automatic adjustment is on. The same holds for SetFrequencyCenter.
void SplAdapter::SetOctaveMode(SplTypes::Mode mode)
{
    if (mode == Settings()->splOctaveMode())
        return;
    Settings()->setSplOctaveMode(mode);
    RerenderChunks();
}

double SplAdapter::GetFrequencyCenter() const
{
    return Settings()->splFrequencyCenter();
}

void SplAdapter::SetFrequencyCenter(double hz)
{
    // Written as a negated comparison so that NaN is refused along with frequencies below the
    // limit. A value equal to the stored one returns too, which avoids a needless repaint.
    if (!(hz >= kLowestCentreFrequency) || math::IsEqual(hz, Settings()->splFrequencyCenter()))
        return;
    Settings()->setSplFrequencyCenter(hz);
    RerenderChunks();
}

void SplAdapter::GetSplRange(double& low, double& high) const
{
    low = Settings()->splLowValue();
    high = Settings()->splHighValue();
}

// Takes both ends or neither. Equal ends pass the order check; a low end above the high one is
// refused with a warning. A range equal to the stored one returns before anything is repainted.
void SplAdapter::SetSplRange(double low, double high)
{
    ProjectSettings* settings = Settings();
    if (math::IsEqual(low, settings->splLowValue()) && math::IsEqual(high, settings->splHighValue()))
        return;
    // The project's own checks, on both ends before either is stored: a range it would
    // take only in part never reaches the colours.
    if (!ProjectSettings::isValidSplLevel(low) || !ProjectSettings::isValidSplLevel(high) || low > high) {
        DuskwingLogger::instance()->log(LogLevel::Warning,
                                        QStringLiteral("SPL range %1 to %2 refused").arg(low).arg(high));
        return;
    }
    settings->setSplLowValue(low);
    settings->setSplHighValue(high);
    // Read back from the project, so the colours follow what was actually stored. This comes
    // before the repaint, which copies the scale as it stands.
    m_colorAdapter.SetSplRange(settings->splLowValue(), settings->splHighValue());
    RerenderChunks();
    UpdateColorbar();
}

bool SplAdapter::GetSplRelativeOrAbsolute() const
{
    return Settings()->splRelative();
}

// Stores the flag as given, while the panel's field arrives with the opposite sense and is
// inverted in onBoundPropertyChanged.
void SplAdapter::SetSplRelativeOrAbsolute(bool relative)
{
    Settings()->setSplRelative(relative);
}

double SplAdapter::GetSplDensity() const
{
    return Settings()->splResolution();
}

// The density fixes the number of grid points, so each grid has to be cut again and existing
// results are of no use. The whole set of layers is rebuilt, keeping the selected array.
void SplAdapter::SetSplDensity(double metres)
{
    if (math::IsEqual(metres, Settings()->splResolution()))
        return;
    Settings()->setSplResolution(metres);
    ReloadSplFromVenue(true);
}

bool SplAdapter::GetAutoAdjustSplRange() const
{
    return Settings()->splAutoAdjustRange();
}

// Switching it on adjusts at once to the levels already shown. Switching it off leaves the range
// as it is.
void SplAdapter::SetAutoAdjustRange(bool on)
{
    Settings()->setSplAutoAdjustRange(on);
    if (on)
        AdjustSplRange();
}

// ---------------------------------------------------------------------------------------
// Debugging aids

std::string SplAdapter::DebugFormatPairing(const Pairing* pairing, bool /*flag*/) const
{
    if (pairing == nullptr)
        return "[null]";
    std::string nodeCorner;
    if (const auto quad = std::dynamic_pointer_cast<QuadNode>(pairing->node))
        nodeCorner = FormatPoint(quad->transform().TransformPoint(quad->p1()));
    std::string entityPoint;
    if (pairing->entity && !pairing->entity->points_.empty())
        entityPoint = FormatPoint(pairing->entity->transform().TransformPoint(pairing->entity->points_.front()));
    std::string chunkPoint;
    if (pairing->chunk) {
        std::shared_ptr<acoustics::FieldPointsData> results;
        {
            // The lock covers only copying the pointer. The shared pointer then keeps that result
            // set alive while its first point is read.
            std::lock_guard<std::recursive_timed_mutex> guard(pairing->chunk->lock);
            results = pairing->chunk->results;
        }
        acoustics::FieldPoint first;
        if (results && results->getPoint(0, first))
            chunkPoint = FormatPoint(math::Vec3(first.x, first.y, first.z));
    }
    std::ostringstream out;
    out << "[Node " << (pairing->node ? pairing->node->id() : 0) << nodeCorner << ", Ent "
        << (pairing->entity ? pairing->entity->id() : 0) << entityPoint << ", Chunk "
        << (pairing->chunk ? pairing->chunk->id : 0) << chunkPoint << " : "
        << (pairing->node ? pairing->node->name() : std::string("null")) << "]";
    return out.str();
}

std::string SplAdapter::DebugFormatIndent(const std::string& /*first*/, const std::string& /*second*/) const
{
    return {};
}

// The four overloads do nothing; DebugDumpState instead posts an event asking for the dump.
void SplAdapter::DebugDump(const std::string&, const std::string&) const
{
}

void SplAdapter::DebugDump(const std::string&, const std::string&, const std::shared_ptr<FieldChunk>&) const
{
}

void SplAdapter::DebugDump(const std::string&, const std::string&, const Pairing*) const
{
}

void SplAdapter::DebugDump(const std::string&, const std::string&, const std::shared_ptr<Node>&) const
{
}

void SplAdapter::DebugDumpState()
{
    PostFieldEvent(FieldMessage::DebugDump);
}

} // namespace orvale
