/*
 * Turns edits of venue surfaces, made in the panel, the entity list or by dragging handles, into
 * geometry changes held to shape and size rules. Panel values and drag steps become a world
 * displacement, own-frame corner offsets or a turn, which EnforceQuadPointRules adjusts or
 * refuses. A preview alters the drawn entity alone; a recorded change runs as a command that
 * updates both node and entity, refills the panel and tells the SPL map. Node and entity each hold
 * the shape, so a drag puts its preview back before recording. Speaker clusters are loaded too,
 * but cannot be selected.
 */
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Adapters/ItemPlacement.h"
#include "src/views/Adapters/PropertyValue.h"
#include "src/views/Adapters/SpeakerEntityHelper.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerEntity.h"
#include "src/views/Render/VenueMouseHandler.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QFont>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

namespace orvale {

const QColor VenueTabAdapter::defaultColor = QColor("#ff8632");
const QString VenueTabAdapter::surfaceBaseName = QStringLiteral("Surface");

namespace {

// Largest depth and width, and largest height, of a surface (metres).
constexpr double kMaxExtent = 300.01;
constexpr double kMaxHeightExtent = 100.01;
// How much a surface already beyond a size limit may still grow (metres).
constexpr double kExtentSlack = 0.01;
// A vector dominated by an axis: that component more than this times each other one.
constexpr double kDominance = 100.0;

void Log(LogLevel::LogLevelType level, const QString& text)
{
    DuskwingLogger::instance()->log(level, text);
}

// "Zero" for a vector: the sum of the squares of its components below 25 * 2^-52.
bool IsZeroVector(const math::Vec3& v)
{
    return v.LengthSquared() < math::kZeroFloor;
}

double LengthOrZero(const math::Vec3& v)
{
    // Below the floor exactly 0.0 comes back, so a collapsed edge shows a width of zero in the
    // panel and not rounding noise.
    return IsZeroVector(v) ? 0.0 : std::sqrt(v.LengthSquared());
}

// A direction in the entity's own frame from one in world axes, and back.
math::Vec3 ToOwnDirection(const math::Mat4& inverse, const math::Vec3& world)
{
    // Subtracting the image of the origin cancels the translation of the frame, so a displacement
    // is turned into the other frame without being shifted by the place of the surface.
    return inverse.TransformPoint(world) - inverse.TransformPoint(math::Vec3());
}

math::Vec3 ToWorldDirection(const math::Mat4& transform, const math::Vec3& own)
{
    return transform.TransformPoint(own) - transform.TransformPoint(math::Vec3());
}

// The offset put on one own axis with its full length and the sign of that component:
// x unless y or z is larger, then y unless z is larger.
math::Vec3 SnapToAxis(const math::Vec3& v)
{
    // Worked through: (3, 4, 0) has length 5 and its y is the largest, so the result is (0, 5, 0).
    // On a tie the earlier axis wins, and a vector below the zero floor gives an exact zero
    // offset.
    if (IsZeroVector(v))
        return math::Vec3();
    const double length = LengthOrZero(v);
    const double ax = std::fabs(v.x);
    const double ay = std::fabs(v.y);
    const double az = std::fabs(v.z);
    if (ay <= ax && az <= ax)
        return math::Vec3(std::copysign(length, v.x), 0.0, 0.0);
    if (az <= ay)
        return math::Vec3(0.0, std::copysign(length, v.y), 0.0);
    return math::Vec3(0.0, 0.0, std::copysign(length, v.z));
}

bool DominatedBy(const math::Vec3& v, std::size_t axis)
{
    // The comparison is strict and made against both other components: (1, 0.005, 0) is dominated
    // by x because 1 > 0.5, while (1, 0.02, 0) is not because 1 < 2. A zero vector is dominated by
    // no axis, since 0 > 0 fails, so it cannot hand an offset to a partner in PairRule.
    const double a = std::fabs(v[axis]);
    for (std::size_t other = 0; other < 3; ++other) {
        if (other != axis && !(a > kDominance * std::fabs(v[other])))
            return false;
    }
    return true;
}

// One edge-following pair: a partner without an offset of its own takes the other's
// offset (or its negative) when that offset lies along the axis.
void PairRule(math::Vec3& u, math::Vec3& v, std::size_t axis, bool mirror)
{
    // When both have an offset, neither branch runs and both stay as the caller set them. This
    // lets ModifyShapeProperty pass opposite offsets for the two ends of an edge without one
    // overwriting the other.
    if (DominatedBy(u, axis) && IsZeroVector(v))
        v = mirror ? -u : u;
    else if (DominatedBy(v, axis) && IsZeroVector(u))
        u = mirror ? -v : v;
}

math::BBox BoxOf(const std::array<math::Vec3, 4>& points)
{
    // Starting from a real point, not from zero, keeps the origin out of the box when no corner
    // lies there.
    math::Vec3 low = points[0];
    math::Vec3 high = points[0];
    for (const math::Vec3& p : points) {
        for (std::size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    }
    return math::BBox(low, high);
}

// Above the limit and grown by more than the slack (both tolerant of rounding).
bool ExceedsLimit(double now, double next, double limit)
{
    // With the limit 300.01, going from 299 to 301 is refused: above the limit and 2 m larger.
    // Going from 305 to 305.005 passes, as the growth stays within the slack, and so does any
    // shrinking, where the growth is negative. A surface that is already too large can therefore
    // still be edited back to size.
    const bool above = next > limit && !math::IsEqual(next, limit);
    const double grown = next - now;
    return above && grown > kExtentSlack && !math::IsEqual(grown, kExtentSlack);
}

bool IsFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The inverse of a surface transform; false (logged) for one without an inverse.
bool Inverse(const math::Mat4& transform, math::Mat4& inverse)
{
    // On failure the output matrix is left as it was, so callers have to give up their change when
    // this returns false and must not go on with the matrix.
    try {
        inverse = transform.Inverted();
        return true;
    } catch (const std::domain_error& e) {
        DuskwingLogger::instance()->logStdEx(e, "src/views/Adapters/VenueTabAdapter", "Inverse", __LINE__);
        return false;
    }
}

std::array<math::Vec3, 4> Corners(const view::QuadEntity& entity)
{
    return {entity.p1(), entity.p2(), entity.p3(), entity.p4()};
}

bool IsCornerHandle(int detail)
{
    // Relies on the four corner ids being consecutive; StartMouseDrag also subtracts CornerP1 from
    // the id to get the index of the corner.
    return detail >= view::CornerP1 && detail <= view::CornerP4;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and tables
// ---------------------------------------------------------------------------------------

VenueTabAdapter::VenueTabAdapter(EntitySelectionControl* control, QObject* parent)
    : ModelAdapter(control, parent)
{
    onZoomPairedChanged(GetSettingsTab());
}

VenueTabAdapter::~VenueTabAdapter() = default;

const ModelAdapter::FuncEntry<int>* VenueTabAdapter::IntegerUpdateFunctions()
{
    // The tables are handed out as bare pointers without a count, so the empty last entry marks
    // the end and new rows go before it. They are static because the pointer has to stay valid
    // after the return.
    static const FuncEntry<int> table[] = {FuncEntry<int>()};
    return table;
}

const ModelAdapter::FuncEntry<double>* VenueTabAdapter::DoubleUpdateFunctions()
{
    // Each row ties a panel field to the undo text, to the getter and setter of the drawn entity
    // and to the setter of the node, so that one generic path can change both. The %1 in the text
    // is a placeholder to be filled in.
    static const FuncEntry<double> table[] = {
        MakeEntry<double, view::QuadEntity, QuadNode>(PropertyFieldId::Quad_ListenerHeight, "Modify %1 listener",
                                                      &view::QuadEntity::listenerHeight,
                                                      &view::QuadEntity::setListenerHeight,
                                                      &QuadNode::setListenerHeight),
        FuncEntry<double>()};
    return table;
}

const ModelAdapter::FuncEntry<bool>* VenueTabAdapter::BoolUpdateFunctions()
{
    static const FuncEntry<bool> table[] = {
        MakeEntry<bool, view::QuadEntity, QuadNode>(
            PropertyFieldId::Quad_ListenerHeightEnabled, "Modify %1 listener height enabled",
            &view::QuadEntity::listenerHeightEnabled, &view::QuadEntity::setListenerHeightEnabled,
            &QuadNode::setListenerHeightEnabled),
        MakeEntry<bool, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Lock, "Modify %1 lock",
                                                    &view::Entity::locked, &view::Entity::setLocked,
                                                    &QuadNode::setLocked),
        MakeEntry<bool, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Visibility, "Modify %1 visible",
                                                    &view::Entity::visible, &view::Entity::setVisible,
                                                    &QuadNode::setVisible),
        MakeEntry<bool, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Transparency, "Modify %1 transparent",
                                                    &view::Entity::transparent, &view::Entity::setTransparent,
                                                    &QuadNode::setTransparent),
        FuncEntry<bool>()};
    return table;
}

const ModelAdapter::FuncEntry<QColor>* VenueTabAdapter::QColorUpdateFunctions()
{
    static const FuncEntry<QColor> table[] = {
        MakeEntry<QColor, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Color, "Modify %1 color",
                                                      &view::QuadEntity::color, &view::QuadEntity::setColor,
                                                      &QuadNode::setColor),
        FuncEntry<QColor>()};
    return table;
}

const ModelAdapter::FuncEntry<std::string>* VenueTabAdapter::StringUpdateFunctions()
{
    static const FuncEntry<std::string> table[] = {
        MakeEntry<std::string, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Name, "Modify %1 name",
                                                           &view::Entity::name, &view::Entity::setName,
                                                           &Node::setName),
        FuncEntry<std::string>()};
    return table;
}

// ---------------------------------------------------------------------------------------
// Predicates, entities and hooks
// ---------------------------------------------------------------------------------------

std::shared_ptr<Node> VenueTabAdapter::GetDefaultNode()
{
    if (planView() == nullptr) {
        Log(LogLevel::Error, QStringLiteral("No plan view"));
        return nullptr;
    }
    const double earHeight = ProjectDefinition::instance()->projectSettings()->earHeight();
    std::shared_ptr<QuadNode> node;
    try {
        // All corners start at zero because the sizing call below takes the node itself; the real
        // corners and the final name can be set only after it.
        node = std::make_shared<QuadNode>("unnamed quad", math::Vec3(), math::Vec3(), math::Vec3(), math::Vec3(),
                                          defaultColor, earHeight, 0.0);
    } catch (const std::bad_alloc&) {
        Log(LogLevel::Error, QStringLiteral("Could not allocate quad"));
        return nullptr;
    }
    math::Vec3 size;
    math::Vec3 spacing;
    math::Vec3 offset;
    ItemPlacement::GetDefaultSizingAndSpacing(node, IsMetric(), size, spacing, offset);
    const double w = size.x;
    const double d = size.y;
    const double h = size.z;
    // P1 and P4 form the front edge at x = 0, P2 and P3 the back edge at x = w. A size of 10 by 6
    // at height 0 gives P1 (0, 3, 0), P2 (10, 3, 0), P3 (10, -3, 0) and P4 (0, -3, 0). The front
    // midpoint then lies on the vertical axis of the frame, where EnforceQuadPointRules keeps it
    // and about which the surface turns.
    node->setP1(math::Vec3(0.0, d / 2.0, h));
    node->setP2(math::Vec3(w, d / 2.0, h));
    node->setP3(math::Vec3(w, -d / 2.0, h));
    node->setP4(math::Vec3(0.0, -d / 2.0, h));
    node->setTransparent(true);
    node->setName(GetUniqueName(node));
    return node;
}

void VenueTabAdapter::GenericValueApplied(const std::shared_ptr<Node>& node, PropertyFieldId::FieldId field)
{
    // The listener plane of the SPL map moved with the listener height.
    if (field == PropertyFieldId::Quad_ListenerHeight && splAdapter() != nullptr)
        splAdapter()->VenueChanged(VenueNodeChanged, node);
}

std::string VenueTabAdapter::BaseName(const std::shared_ptr<Node>& node)
{
    if (std::dynamic_pointer_cast<QuadNode>(node))
        return surfaceBaseName.toStdString();
    return ModelAdapter::BaseName(node);
}

std::shared_ptr<view::Entity> VenueTabAdapter::CreateEntityFromNode(std::shared_ptr<Node> node)
{
    if (std::dynamic_pointer_cast<QuadNode>(node))
        return CreateQuadEntityFromNode(node);
    // Nodes that are not surfaces go to the speaker helper. Its result is tested before the theme
    // is set, since it may be null, and a null is passed on to the caller.
    std::shared_ptr<view::Entity> entity = SpeakerEntityHelper::CreateSpeakerEntityFromNode(node);
    if (entity)
        RefreshEntityTheme(entity);
    return entity;
}

bool VenueTabAdapter::IsSelectable(std::shared_ptr<view::Entity> entity)
{
    // The cast comes first, so a null entity or one of another kind ends the test before it is
    // dereferenced. Speakers fail here, which is why they can be seen in this tab but not picked
    // for editing.
    return std::dynamic_pointer_cast<view::QuadEntity>(entity) && entity->visible() && !entity->locked();
}

bool VenueTabAdapter::IsAddable(std::shared_ptr<Node> node)
{
    return std::dynamic_pointer_cast<QuadNode>(node) || std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
}

bool VenueTabAdapter::IsZoomable(std::shared_ptr<view::Entity> entity)
{
    if (std::dynamic_pointer_cast<view::QuadEntity>(entity) || std::dynamic_pointer_cast<view::SpeakerEntity>(entity) ||
        std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(entity))
        return entity->visible();
    return false;
}

bool VenueTabAdapter::IsHittable(std::shared_ptr<view::Entity> entity)
{
    // Neither visibility nor the lock is looked at here, unlike in IsSelectable; a locked surface
    // still counts as hit.
    return std::dynamic_pointer_cast<view::QuadEntity>(entity) != nullptr;
}

bool VenueTabAdapter::IsEditable(std::shared_ptr<Node> node, PropertyFieldId::FieldId field)
{
    // The lock field stays editable on a locked surface, as it could otherwise not be unlocked
    // again. The geometry methods ask with PropertyFieldId::None, which for a surface amounts to
    // asking whether it is unlocked.
    if (const auto quad = std::dynamic_pointer_cast<QuadNode>(node))
        return field == PropertyFieldId::Entity_Lock || !quad->locked();
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node) != nullptr;
}

bool VenueTabAdapter::IsPasteable(std::shared_ptr<Node> node)
{
    return std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
}

bool VenueTabAdapter::IsLocked(std::shared_ptr<Node> node)
{
    const auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    return quad && quad->locked();
}

void VenueTabAdapter::SetLock(std::shared_ptr<Node> node, bool locked)
{
    // Writes the node directly, with no command and no change to the drawn entity; edits of the
    // lock that can be undone go through SetBool instead.
    if (const auto quad = std::dynamic_pointer_cast<QuadNode>(node))
        quad->setLocked(locked);
}

void VenueTabAdapter::AddNodeToControl(std::shared_ptr<Node> node)
{
    // Speaker clusters get no row in the entity list, although IsAddable lets them into the scene.
    const auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    if (!quad || entityList() == nullptr)
        return;
    entityList()->addEntity(quad->id(), QString::fromStdString(quad->name()), quad->transparent(), quad->visible(),
                            quad->locked(), quad->color(), false);
}

std::shared_ptr<view::MouseHandler> VenueTabAdapter::CreateMouseHandler(view::VenueView3D*)
{
    return std::make_shared<view::VenueMouseHandler>();
}

// The counterpart of GetAdornerForEntity: the kind of adorner that one creates for a reason must
// be mapped back to the same reason here, so the two have to be changed together.
ModelAdapter::AdornerReason VenueTabAdapter::GetAdornerPurpose(std::shared_ptr<view::AdornerEntity> adorner)
{
    if (std::dynamic_pointer_cast<view::QuadAdornerEntity>(adorner))
        return AdornerReason::Selection;
    if (std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(adorner))
        return AdornerReason::Added;
    return AdornerReason::None;
}

std::shared_ptr<view::Entity> VenueTabAdapter::GetAdornerForEntity(view::Viewport& viewport,
                                                                   std::shared_ptr<view::Entity> entity, double size,
                                                                   bool isSideView, AdornerReason reason)
{
    if (!std::dynamic_pointer_cast<view::QuadEntity>(entity))
        return nullptr;
    std::shared_ptr<view::Entity> adorner;
    if (reason == AdornerReason::Selection)
        adorner = std::make_shared<view::QuadAdornerEntity>(viewport, entity, isSideView, size);
    else if (reason == AdornerReason::Added)
        adorner = std::make_shared<view::ListenerPlaneAdorner>(viewport, entity, size);
    else
        return nullptr;
    RefreshEntityTheme(adorner);
    return adorner;
}

math::Vec3 VenueTabAdapter::EntityWorldPosition(std::shared_ptr<view::Entity> entity)
{
    const auto quad = std::dynamic_pointer_cast<view::QuadEntity>(entity);
    if (!quad)
        return math::Vec3();
    // The midpoint of the front edge P1-P4 in world coordinates stands for the place of a surface.
    // The rotate drag uses it as the pivot and the shape drag measures its total displacement with
    // it.
    return quad->transform().TransformPoint((quad->p1() + quad->p4()) * 0.5);
}

void VenueTabAdapter::MoveEntity(std::shared_ptr<view::Entity> entity, const math::Vec3& delta, bool record,
                                 bool apply, GroupPos pos)
{
    const std::shared_ptr<QuadNode> node = entity ? QuadNodeOf(entity->id()) : nullptr;
    const math::Vec3 zero;
    // A pure move: the corner offsets are zero and the displacement is in world axes. An entity
    // without a surface node gives a null node here, which ModifyQuadPoints ignores.
    ModifyQuadPoints(node, delta, zero, zero, zero, zero, record, apply, true, pos);
}

bool VenueTabAdapter::AcceptsMove(std::shared_ptr<view::Entity> entity, const math::Vec3& delta)
{
    // As MoveEntity passes it on: the rules of a symmetric move without corner offsets.
    const std::shared_ptr<QuadNode> node = entity ? QuadNodeOf(entity->id()) : nullptr;
    if (!node || !IsFinite(delta))
        return false;
    const std::shared_ptr<view::QuadEntity> quad = QuadEntityOf(node);
    // KeepsPointChange writes its result into its arguments, so it gets copies and this stays a
    // dry run. Without a drawn surface the move is accepted, just as ChangeQuadPoints skips the
    // rules then. A zero delta gives false whenever a surface is drawn, because nothing would
    // change.
    math::Vec3 move = delta;
    std::array<math::Vec3, 4> offsets;
    return !quad || KeepsPointChange(quad, move, offsets, true);
}

void VenueTabAdapter::RefreshEntityTheme(std::shared_ptr<view::Entity> entity)
{
    ModelAdapter::RefreshEntityTheme(entity);
    SpeakerEntityHelper::RefreshEntityTheme(entity, lightTheme());
}

ProjectSettings::View VenueTabAdapter::GetPlanViewSettingId()
{
    return ProjectSettings::VenuePlanView;
}

ProjectSettings::View VenueTabAdapter::GetSideViewSettingId()
{
    return ProjectSettings::VenueSideView;
}

ProjectSettings::Tab VenueTabAdapter::GetSettingsTab()
{
    return ProjectSettings::VenueTab;
}

std::shared_ptr<view::QuadEntity> VenueTabAdapter::QuadEntityOf(const std::shared_ptr<Node>& node) const
{
    if (!node)
        return nullptr;
    // One node id can be associated with entities of several kinds, so the list is searched for
    // the first one that is a surface.
    for (const auto& entity : associations().GetAssociated<view::Entity>(node->id())) {
        if (auto quad = std::dynamic_pointer_cast<view::QuadEntity>(entity))
            return quad;
    }
    return nullptr;
}

std::shared_ptr<QuadNode> VenueTabAdapter::QuadNodeOf(unsigned long long id) const
{
    // Null for an unknown id and also for the id of a speaker cluster, so the edit slots below
    // ignore both with a single test.
    return std::dynamic_pointer_cast<QuadNode>(FirstNode(id));
}

// ---------------------------------------------------------------------------------------
// The other tab's arrays, read-only
// ---------------------------------------------------------------------------------------

void VenueTabAdapter::handleSpeakersChanged()
{
    LoadSpeakers();
}

void VenueTabAdapter::LoadSpeakers()
{
    // Restores the loading flag on every way out.
    struct LoadingScope
    {
        VenueTabAdapter& adapter;
        bool was;
        ~LoadingScope() { adapter.setLoading(was); }
    } scope{*this, isLoading()};
    // The scope above has already saved the earlier value, so a load that runs inside another one
    // leaves the flag set for the outer one.
    setLoading(true);

    // The old clusters go before the root is looked up, so with no root the tab ends up without
    // speakers and not with outdated ones.
    CleanSpeakers();
    const std::shared_ptr<Node> root = venueRoot();
    if (!root) {
        Log(LogLevel::Error, QStringLiteral("Missing root node in load venue"));
        return;
    }
    // Gathered first and added afterwards, so that the walk over the tree is finished before
    // AddNode does any work.
    std::vector<std::shared_ptr<Node>> arrays;
    for (TreeIterT<Node> it(root); !it.AtEnd(); ++it) {
        if (std::dynamic_pointer_cast<BeamSpeakerClusterNode>(*it))
            arrays.push_back(*it);
    }
    for (const auto& node : arrays)
        AddNode(node, false, false, true, GroupPos::Single);
}

void VenueTabAdapter::CleanSpeakers()
{
    // A copy, because removing nodes while walking the live container could invalidate its
    // iterators.
    const std::vector<std::shared_ptr<Node>> nodes(associations().nodes().begin(), associations().nodes().end());
    for (const auto& node : nodes) {
        if (std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node))
            RemoveNodeFromScene(node, false, true, false, GroupPos::Single);
    }
}

// ---------------------------------------------------------------------------------------
// Edits from the entity list and the surface panel
// ---------------------------------------------------------------------------------------

void VenueTabAdapter::onSelectedPropertyChanged(unsigned long long id, const QString& name,
                                                const PropertyValueType& type, const QVariant& value)
{
    const std::shared_ptr<QuadNode> node = QuadNodeOf(id);
    if (!node)
        return;
    const PropertyFieldId::FieldId field = static_cast<PropertyFieldId::FieldId>(PropertyFieldId::ItemId(name));
    const PropertyValue v(type, value);
    // Both tests lean on the order of the enumerators, so a new numeric field is covered by the
    // check only if it is placed inside one of the two ranges.
    const bool numeric = (field >= PropertyFieldId::Quad_P0X && field <= PropertyFieldId::Quad_ListenerHeight) ||
                         (field >= PropertyFieldId::Quad_Rotation && field <= PropertyFieldId::Quad_P4Z);
    if (numeric && !std::isfinite(v.doubleValue)) {
        // The panel's line edits never send one; anything else that does changes nothing.
        Log(LogLevel::Warning, QStringLiteral("Value of %1 is not a finite number").arg(name));
        // The refused text is still in the panel; refilling it brings back the values of the drawn
        // surface.
        FillPanelFromEntity(QuadEntityOf(node));
        return;
    }

    switch (field) {
    case PropertyFieldId::Entity_Name: {
        // Names are held as UTF-8, which QString::fromStdString expects wherever they are shown.
        // An unchanged name creates no command, so leaving the field without an edit adds no undo
        // step.
        const std::string text = v.stringValue.toUtf8().toStdString();
        if (text != node->name())
            SetString(node, field, text, true);
        break;
    }
    case PropertyFieldId::Entity_Color:
        SetColor(node, field, v.colorValue, true);
        break;
    case PropertyFieldId::Entity_Transparency:
    case PropertyFieldId::Entity_Lock:
    case PropertyFieldId::Quad_ListenerHeightEnabled:
        SetBool(node, field, v.boolValue, true);
        break;
    case PropertyFieldId::Entity_Visibility:
        ModifyVisibility(node, field, v.boolValue, true);
        break;
    case PropertyFieldId::Quad_P0X:
    case PropertyFieldId::Quad_P0Y:
    case PropertyFieldId::Quad_P0Z:
    case PropertyFieldId::Quad_FrontWidth:
    case PropertyFieldId::Quad_BackWidth:
    case PropertyFieldId::Quad_BackDepth:
    case PropertyFieldId::Quad_BackHeight:
        ModifyShapeProperty(node, field, v.doubleValue, true);
        break;
    // A value equal to the present one within the tolerance is dropped without a command.
    case PropertyFieldId::Quad_ListenerHeight:
        // The SPL map hears of the moved listener plane once the value is applied, also on
        // undo and redo (GenericValueApplied).
        if (!math::IsEqual(node->listenerHeight(), v.doubleValue))
            SetValue(node, field, v.doubleValue, true);
        break;
    case PropertyFieldId::Quad_Rotation:
        // The panel gives the wanted angle while ModifyQuadRotation expects a turn: from 0.5 to an
        // entered 0.75 it passes 0.25.
        ModifyQuadRotation(node, v.doubleValue - node->rotation(), true, true);
        break;
    default:
        // The twelve corner coordinates, three for each of P1 to P4, are consecutive and handled
        // as one range in place of twelve case labels.
        if (field >= PropertyFieldId::Quad_P1X && field <= PropertyFieldId::Quad_P4Z) {
            ModifyShapeProperty(node, field, v.doubleValue, true);
            break;
        }
        Log(LogLevel::Error, QStringLiteral("Unknown property %1 in quad adapter").arg(static_cast<int>(field)));
        break;
    }
}

void VenueTabAdapter::onSelectedPropertyFocusChanged(unsigned long long id, const QString& name, bool focused)
{
    const std::shared_ptr<QuadNode> node = QuadNodeOf(id);
    const std::shared_ptr<view::QuadEntity> entity = QuadEntityOf(node);
    if (!node || !entity)
        return;
    PropertyFieldId::FieldId field = PropertyFieldId::None;
    // When the focus is lost, or when the name gives no positive id, the field stays None and
    // replaces the earlier highlight.
    if (focused) {
        const int found = PropertyFieldId::ItemId(name);
        if (found > 0)
            field = static_cast<PropertyFieldId::FieldId>(found);
    }
    for (const auto& adorner : associations().adorners()) {
        const auto quad = std::dynamic_pointer_cast<view::QuadAdornerEntity>(adorner);
        // Other surfaces may have adorners of their own at the same time, so the owner is compared
        // before the highlight is set.
        if (quad && quad->owner() == entity)
            quad->setHighlight(field);
    }
}

// Turns one panel value into a world displacement and four own-frame corner offsets for
// ModifyQuadPoints. P0 and the corner fields hold world coordinates, while widths, depth and back
// height are measured in the frame of the surface. The entity is only read here; the target
// corners are built in q and compared with the present ones in p.
void VenueTabAdapter::ModifyShapeProperty(std::shared_ptr<QuadNode> node, PropertyFieldId::FieldId field,
                                          double value, bool record)
{
    if (!node)
        return;
    const std::shared_ptr<view::QuadEntity> entity = QuadEntityOf(node);
    if (!entity)
        return;
    if (!std::isfinite(value)) {
        FillPanelFromEntity(entity);
        return;
    }
    const math::Mat4 m = entity->transform();
    math::Mat4 inverse;
    if (!Inverse(m, inverse))
        return;
    const std::array<math::Vec3, 4> p = Corners(*entity);
    const math::Vec3 mid = (p[0] + p[3]) * 0.5;
    math::Vec3 newMid = mid;
    std::array<math::Vec3, 4> q = p;
    bool symmetric = true;

    // A world coordinate of an own-frame point replaced by the value.
    const auto replaced = [&](const math::Vec3& own, std::size_t axis) {
        // The panel edits a world axis but the offsets are own-frame, hence the way out and back.
        // On a surface turned by 90 degrees, raising world x by 1 changes the own y of the point
        // by -1.
        math::Vec3 world = m.TransformPoint(own);
        world[axis] = value;
        return inverse.TransformPoint(world);
    };

    switch (field) {
    case PropertyFieldId::Quad_P0X:
    case PropertyFieldId::Quad_P0Y:
    case PropertyFieldId::Quad_P0Z:
        // The difference of the ids gives the axis, 0 to 2. Only the midpoint moves, so the corner
        // offsets stay zero and the surface shifts as a whole.
        newMid = replaced(mid, static_cast<std::size_t>(field - PropertyFieldId::Quad_P0X));
        symmetric = false;
        break;
    case PropertyFieldId::Quad_FrontWidth:
        // Both corners are placed half the width from the midpoint, which therefore keeps its
        // place: around y = 0 a width of 4 gives P1 y = 2 and P4 y = -2.
        q[0] = math::Vec3(mid.x, mid.y + value / 2.0, mid.z);
        q[3] = math::Vec3(mid.x, mid.y - value / 2.0, mid.z);
        break;
    case PropertyFieldId::Quad_BackWidth: {
        // The back edge is widened about its own midpoint, which need not be level with that of
        // the front.
        const math::Vec3 b = (p[1] + p[2]) * 0.5;
        q[1] = math::Vec3(b.x, b.y + value / 2.0, b.z);
        q[2] = math::Vec3(b.x, b.y - value / 2.0, b.z);
        break;
    }
    case PropertyFieldId::Quad_BackDepth:
        q[1].x = value;
        q[2].x = value;
        // With symmetric set, the mirror rule on x would push the front edge the opposite way by
        // the same amount, and the depth would change by twice the wanted difference.
        symmetric = false;
        break;
    case PropertyFieldId::Quad_BackHeight:
        // Both back corners get the same own-frame height while the front stays. The mirror rules
        // cover x and y only, so leaving symmetric set has no effect on a change in z.
        q[1].z = value;
        q[2].z = value;
        break;
    default:
        if (field >= PropertyFieldId::Quad_P1X && field <= PropertyFieldId::Quad_P4Z) {
            // The ids run corner by corner and x, y, z within each: P2Z is 5 after P1X, so 5 / 3
            // gives corner 1 and 5 % 3 gives axis 2. FillPanelFromEntity counts the same way.
            const int index = field - PropertyFieldId::Quad_P1X;
            const std::size_t corner = static_cast<std::size_t>(index / 3);
            q[corner] = replaced(p[corner], static_cast<std::size_t>(index % 3));
            // Without symmetry only the edge rules for x and z act: a corner shifted along own x
            // takes the other end of its front or back edge with it, while one shifted along own y
            // moves alone.
            symmetric = false;
        } else {
            // The target corners still equal the present ones here, so the change is found empty
            // further on and the panel is merely refilled.
            Log(LogLevel::Error, QStringLiteral("Unknown id in Modify Shape"));
        }
        break;
    }

    // The difference of two transformed points is a displacement in world axes; it is zero unless
    // one of the P0 fields was edited.
    const math::Vec3 position = m.TransformPoint(newMid) - m.TransformPoint(mid);
    // A world edit on a turned surface yields an offset with two own components, which PairRule
    // would not see as lying along an axis. Turned by 30 degrees, 1 m along world x is about
    // (0.87, -0.5, 0) in the own frame and is snapped to (1, 0, 0), so the edge keeps its
    // direction.
    ModifyQuadPoints(node, position, SnapToAxis(q[0] - p[0]), SnapToAxis(q[1] - p[1]), SnapToAxis(q[2] - p[2]),
                     SnapToAxis(q[3] - p[3]), record, true, symmetric, GroupPos::Single);
}

// ---------------------------------------------------------------------------------------
// Geometry changes and shape rules
// ---------------------------------------------------------------------------------------

void VenueTabAdapter::ModifyQuadPoints(std::shared_ptr<QuadNode> node, const math::Vec3& position,
                                       const math::Vec3& o1, const math::Vec3& o2, const math::Vec3& o3,
                                       const math::Vec3& o4, bool record, bool apply, bool symmetric, GroupPos pos)
{
    ChangeQuadPoints(node, position, {o1, o2, o3, o4}, record, apply, symmetric, pos, true);
}

// Does the work for previews, recorded edits, redo and plain applied changes. With apply false the
// drawn entity alone is changed. With record true nothing is changed directly: the command calls
// back with record and rules false, and that second pass updates node and entity. The displacement
// is in world axes, the offsets in the frame of the surface.
void VenueTabAdapter::ChangeQuadPoints(const std::shared_ptr<QuadNode>& node, const math::Vec3& position,
                                       const std::array<math::Vec3, 4>& offsets, bool record, bool apply,
                                       bool symmetric, GroupPos pos, bool rules)
{
    if (!node)
        return;
    const std::shared_ptr<view::QuadEntity> entity = QuadEntityOf(node);
    math::Vec3 move = position;
    std::array<math::Vec3, 4> o = offsets;
    // Tested before the rules because comparisons with NaN are false, so the size limit could not
    // be relied on to refuse one.
    if (!IsFinite(move) || !IsFinite(o[0]) || !IsFinite(o[1]) || !IsFinite(o[2]) || !IsFinite(o[3])) {
        Log(LogLevel::Warning, QStringLiteral("Ignored a surface change that is not a finite number"));
        if (entity)
            FillPanelFromEntity(entity);
        return;
    }

    // The rules measure the drawn surface, so without an entity they are skipped and the offsets
    // reach the node as given. A refused change refills the panel, which may still show the
    // refused value.
    if (entity && rules && !KeepsPointChange(entity, move, o, symmetric)) {
        FillPanelFromEntity(entity);
        return;
    }

    if (apply) {
        const QString text = QStringLiteral("Move points %1").arg(QString::fromStdString(node->name()));
        // Asked only for changes to the node. A preview on a locked surface has to be stopped
        // earlier, as the step functions of the drags do.
        const bool editable = IsEditable(node, PropertyFieldId::None);
        if (record && editable) {
            // Redo applies the offsets as the rules left them here: passing them
            // through the rules again would move a mirrored partner a second time.
            // Undo puts back the shape kept here, which the limits cannot refuse and
            // which negated offsets would miss in the last bits.
            QPointer<VenueTabAdapter> self(this);
            const math::Vec3 m = move;
            const QuadShape before = KeepShape(node);
            // The functors share ownership of the node, so it lives as long as the command does.
            // The adapter is held through a QPointer instead: once it is gone, undo and redo do
            // nothing.
            CommandProcessor::Instance()->Execute(GenericFunctorCommand(
                text,
                [self, node, m, o, pos] {
                    if (self)
                        self->ChangeQuadPoints(node, m, o, false, true, false, pos, false);
                },
                [self, node, before, pos] {
                    // A group is undone back to front, so its position is reversed too; the signal
                    // that comes once for a group is then sent after the last member put back.
                    if (self)
                        self->RestoreShape(node, before, ReverseGroupPosition(pos));
                }));
            return;
        }
        if (!editable)
            return;
        node->setP1(node->p1() + o[0]);
        node->setP2(node->p2() + o[1]);
        node->setP3(node->p3() + o[2]);
        node->setP4(node->p4() + o[3]);
        // The argument is a displacement, not a target place: a zero move leaves the surface where
        // it is while its corners change.
        node->setPosition(move);
        // Moving several surfaces together announces the change once, when the last of them has
        // been written.
        if (pos == GroupPos::Last || pos == GroupPos::Single)
            emit entitiesChanged();
    }

    // Reached by previews and by applied changes, after the node. Both get the same offsets, so
    // the two stay alike only if they were alike before; a drag therefore takes back its preview
    // before it records.
    if (entity) {
        entity->setP1(entity->p1() + o[0]);
        entity->setP2(entity->p2() + o[1]);
        entity->setP3(entity->p3() + o[2]);
        entity->setP4(entity->p4() + o[3]);
        entity->setPosition(move);
        FillPanelFromEntity(entity);
    }
    // Previews do not reach the SPL map; it hears of a drag when the finished shape is applied.
    if (apply && splAdapter() != nullptr)
        splAdapter()->VenueChanged(VenueNodeChanged, node);
}

// Runs the shape rules on a change and reports whether anything is left of it. The displacement
// comes in and goes out in world axes but is turned into the own frame in between, where the rules
// work. False means that the change was refused, was empty from the start, or that the transform
// has no inverse.
bool VenueTabAdapter::KeepsPointChange(const std::shared_ptr<view::QuadEntity>& entity, math::Vec3& position,
                                       std::array<math::Vec3, 4>& offsets, bool symmetric)
{
    const math::Mat4 m = entity->transform();
    math::Mat4 inverse;
    if (!Inverse(m, inverse))
        return false;
    math::Vec3 own = ToOwnDirection(inverse, position);
    double rotation = 0.0;
    EnforceQuadPointRules(entity, own, offsets[0], offsets[1], offsets[2], offsets[3], rotation, symmetric);
    // Written back even if the caller gave no displacement, because the rules can turn part of the
    // corner offsets into a move of the whole surface.
    position = ToWorldDirection(m, own);
    return !IsZeroVector(position) || !IsZeroVector(offsets[0]) || !IsZeroVector(offsets[1]) ||
           !IsZeroVector(offsets[2]) || !IsZeroVector(offsets[3]);
}

void VenueTabAdapter::ModifyQuadRotation(std::shared_ptr<QuadNode> node, double angle, bool record, bool apply)
{
    ChangeQuadRotation(node, angle, record, apply, true);
}

void VenueTabAdapter::ChangeQuadRotation(const std::shared_ptr<QuadNode>& node, double angle, bool record,
                                         bool apply, bool rules)
{
    if (!node || math::IsZero(angle))
        return;
    if (!std::isfinite(angle)) {
        Log(LogLevel::Warning, QStringLiteral("Ignored a surface turn that is not a finite number"));
        return;
    }
    const std::shared_ptr<view::QuadEntity> entity = QuadEntityOf(node);
    if (entity && rules) {
        math::Vec3 position;
        std::array<math::Vec3, 4> o;
        double rotation = angle;
        // The corner offsets are all zero, so the size cannot grow and only the range test can
        // refuse the turn, which it reports by a rotation of zero.
        EnforceQuadPointRules(entity, position, o[0], o[1], o[2], o[3], rotation, false);
        if (math::IsZero(rotation)) {
            FillPanelFromEntity(entity);
            return;
        }
        angle = rotation;
    }

    if (apply) {
        const QString text = QStringLiteral("Rotate %1").arg(QString::fromStdString(node->name()));
        const bool editable = IsEditable(node, PropertyFieldId::None);
        // Recorded as in ChangeQuadPoints: the command calls back with the angle as it stands
        // here, without the rules, and undo restores the kept shape in place of turning back.
        if (record && editable) {
            QPointer<VenueTabAdapter> self(this);
            const QuadShape before = KeepShape(node);
            CommandProcessor::Instance()->Execute(GenericFunctorCommand(
                text,
                [self, node, angle] {
                    if (self)
                        self->ChangeQuadRotation(node, angle, false, true, false);
                },
                [self, node, before] {
                    if (self)
                        self->RestoreShape(node, before, GroupPos::Single);
                }));
            return;
        }
        if (!editable)
            return;
        // The drawn surface turns about its front midpoint, the node about the origin of
        // its frame; the two are the same axis while the rules keep the midpoint there.
        // A surface read with its midpoint elsewhere is moved back onto the drawn axis,
        // so that what the engine tests stays what the views show.
        const math::Vec3 pivot = (node->p1() + node->p4()) * 0.5;
        // Taken before the turn and compared with the same point after it. For a midpoint at own
        // (1, 0) in an unturned frame at the origin, a quarter turn takes it to (0, 1), and a
        // drift of (1, -1) brings it back.
        const math::Vec3 before = node->transform().TransformPoint(pivot);
        node->setRotation(node->rotation() + angle);
        const math::Vec3 drift = before - node->transform().TransformPoint(pivot);
        // The turn is about the vertical axis and leaves heights alone, so z is left out and
        // rounding there cannot cause a move.
        if (!IsZeroVector(math::Vec3(drift.x, drift.y, 0.0)))
            node->setPosition(math::Vec3(drift.x, drift.y, 0.0));
        emit entitiesChanged();
    }

    if (entity) {
        entity->setRotation(entity->rotation() + angle);
        FillPanelFromEntity(entity);
    }
    if (apply && splAdapter() != nullptr)
        splAdapter()->VenueChanged(VenueNodeChanged, node);
}

// Keeps node and entity apart, as their values may differ in the last bits or because no entity is
// drawn. The values are copies, so later edits do not reach them; undo hands them to RestoreShape.
VenueTabAdapter::QuadShape VenueTabAdapter::KeepShape(const std::shared_ptr<QuadNode>& node) const
{
    QuadShape shape;
    shape.nodeCorners = {node->p1(), node->p2(), node->p3(), node->p4()};
    shape.nodeRotation = node->rotation();
    shape.nodeTransform = node->transform();
    if (const std::shared_ptr<view::QuadEntity> entity = QuadEntityOf(node)) {
        shape.hasEntity = true;
        shape.entityCorners = {entity->p1(), entity->p2(), entity->p3(), entity->p4()};
        shape.entityRotation = entity->rotation();
        shape.entityTransform = entity->transform();
    }
    return shape;
}

void VenueTabAdapter::RestoreShape(const std::shared_ptr<QuadNode>& node, const QuadShape& shape, GroupPos pos)
{
    // The lock is respected on undo as well: a surface that is locked at that moment keeps its
    // present shape.
    if (!node || !IsEditable(node, PropertyFieldId::None))
        return;
    node->setP1(shape.nodeCorners[0]);
    node->setP2(shape.nodeCorners[1]);
    node->setP3(shape.nodeCorners[2]);
    node->setP4(shape.nodeCorners[3]);
    node->setRotation(shape.nodeRotation);
    // Set after the rotation, because setRotation changes the transform too; the kept matrix, with
    // its place and angle, has the last word.
    node->setTransform(shape.nodeTransform);
    if (pos == GroupPos::Last || pos == GroupPos::Single)
        emit entitiesChanged();
    if (const std::shared_ptr<view::QuadEntity> entity = QuadEntityOf(node)) {
        // If no surface was drawn when the shape was kept but one is now, the node values are used
        // for it.
        if (shape.hasEntity)
            entity->restoreShape(shape.entityCorners, shape.entityRotation, shape.entityTransform);
        else
            entity->restoreShape(shape.nodeCorners, shape.nodeRotation, shape.nodeTransform);
        FillPanelFromEntity(entity);
    }
    if (splAdapter() != nullptr)
        splAdapter()->VenueChanged(VenueNodeChanged, node);
}

// Adjusts a change in place, in four steps whose order counts: partners follow, crossings are
// stopped, the front midpoint is brought back, and the result is tested against size and range.
// Later steps see the offsets as the earlier ones left them. All vectors are in the frame of the
// surface, and the entity itself is not touched.
void VenueTabAdapter::EnforceQuadPointRules(std::shared_ptr<view::QuadEntity> entity, math::Vec3& position,
                                            math::Vec3& o1, math::Vec3& o2, math::Vec3& o3, math::Vec3& o4,
                                            double& rotation, bool symmetric)
{
    if (!entity)
        return;
    const math::Vec3 p1 = entity->p1();
    const math::Vec3 p2 = entity->p2();
    const math::Vec3 p3 = entity->p3();
    const math::Vec3 p4 = entity->p4();
    constexpr std::size_t X = 0;
    constexpr std::size_t Y = 1;
    constexpr std::size_t Z = 2;

    // Edges follow their corners.
    PairRule(o1, o4, X, false);
    PairRule(o2, o3, X, false);
    PairRule(o1, o4, Z, false);
    PairRule(o2, o3, Z, false);
    // The edge rules above run first, so a single dragged corner spreads to all four: P1 moved by
    // 1 along x gives P4 the same offset, and then P2 and P3 get -1. Along y the partner on the
    // same edge is mirrored, so P1 out by 0.5 takes P4 out by 0.5 on the other side.
    if (symmetric) {
        PairRule(o1, o4, Y, true);
        PairRule(o2, o3, Y, true);
        PairRule(o1, o2, X, true);
        PairRule(o4, o3, X, true);
    }

    // No crossing: the front stays before the back, each edge keeps its corners' order.
    if (p1.x + o1.x > p2.x + o2.x) {
        // The side that moves toward the other is stopped where they meet. With P1 at x = 0, P2 at
        // x = 10 and the front pushed by 12 alone, both front offsets become 10 and the depth ends
        // at zero, not negative.
        if (o1.x > 0.0) {
            o1.x = p2.x - p1.x;
            o4.x = p2.x - p1.x;
        }
        if (o2.x < 0.0) {
            o2.x = p1.x - p2.x;
            o3.x = p1.x - p2.x;
        }
    }
    const double q1y = p1.y + o1.y;
    const double q2y = p2.y + o2.y;
    const double q3y = p3.y + o3.y;
    const double q4y = p4.y + o4.y;
    // The front is handled here if its corners have passed each other at least as far as those of
    // the back. With P1 at y = 3 and P4 at y = -3, pulling P1 alone by -8 is cut to -6, where it
    // meets P4; in the symmetric case both stop at y = 0, with offsets -3 and 3.
    if (q4y > q1y && q4y - q1y >= q3y - q2y) {
        if (symmetric) {
            o1.y = (p4.y - p1.y) / 2.0;
            o4.y = -o1.y;
        } else if (o1.y < 0.0) {
            o1.y = p4.y - p1.y;
        } else if (o4.y > 0.0) {
            o4.y = p1.y - p4.y;
        }
        // A back corner moving the same way gets the limited offset too, so a side edge dragged as
        // a whole keeps its direction when it is stopped.
        if (o2.y < 0.0)
            o2.y = o1.y;
        if (o3.y > 0.0)
            o3.y = o4.y;
    } else if (q2y < q3y) {
        if (symmetric) {
            o2.y = (p3.y - p2.y) / 2.0;
            o3.y = -o2.y;
        } else if (o2.y < 0.0) {
            o2.y = p3.y - p2.y;
        } else if (o3.y > 0.0) {
            o3.y = p2.y - p3.y;
        }
        // Here the back edge sets the limit. With the front at y = 3 and -3 and the back at 1 and
        // -1, dragging the side P1-P2 by -4 lets P2 go only -2, and P1 is held to -2 with it.
        if (o1.y < 0.0)
            o1.y = o2.y;
        if (o4.y > 0.0)
            o4.y = o3.y;
    }

    // The front midpoint stays on the frame's vertical axis: the surface moves instead.
    if (IsZeroVector(position)) {
        // Example: P1 (0, 3, 0) moved by 2 along y with P4 (0, -3, 0) at rest shifts the midpoint
        // by 1. The surface then moves by 1, P1 keeps an offset of 1 and the other three get -1,
        // so the corners end up in the same places. A change that already brings a displacement is
        // left alone.
        const math::Vec3 before = (p1 + p4) * 0.5;
        const math::Vec3 after = (p1 + o1 + p4 + o4) * 0.5;
        if (!math::IsEqual(before.x, after.x) || !math::IsEqual(before.y, after.y) ||
            !math::IsEqual(before.z, after.z)) {
            position = after - before;
            o1 -= position;
            o2 -= position;
            o3 -= position;
            o4 -= position;
        }
    }

    // Size is tested first, then the place in the world. Either test can refuse the whole change;
    // nothing is cut down to fit at this stage.
    if (CheckQuadWidthDepth(entity, o1, o2, o3, o4) && CheckQuadBounds(entity, position, o1, o2, o3, o4, rotation))
        return;
    // A refusal is reported as a change of zero, which KeepsPointChange and ChangeQuadRotation
    // look for.
    position = math::Vec3();
    o1 = o2 = o3 = o4 = math::Vec3();
    rotation = 0.0;
}

bool VenueTabAdapter::CheckQuadWidthDepth(std::shared_ptr<view::QuadEntity> entity, const math::Vec3& o1,
                                          const math::Vec3& o2, const math::Vec3& o3, const math::Vec3& o4)
{
    if (!entity)
        return true;
    const std::array<math::Vec3, 4> p = Corners(*entity);
    const math::Vec3 now = BoxOf(p).Size();
    // Sizes are those of the box around the corners in the own frame, so neither the place nor the
    // rotation of the surface matters and no displacement has to be passed in.
    const math::Vec3 next = BoxOf({p[0] + o1, p[1] + o2, p[2] + o3, p[3] + o4}).Size();
    return !ExceedsLimit(now.x, next.x, kMaxExtent) && !ExceedsLimit(now.y, next.y, kMaxExtent) &&
           !ExceedsLimit(now.z, next.z, kMaxHeightExtent);
}

bool VenueTabAdapter::CheckQuadBounds(std::shared_ptr<view::QuadEntity> entity, const math::Vec3& position,
                                      const math::Vec3& o1, const math::Vec3& o2, const math::Vec3& o3,
                                      const math::Vec3& o4, double rotation)
{
    if (!entity)
        return true;
    const std::array<math::Vec3, 4> p = Corners(*entity);
    const math::Vec3 mid = (p[0] + p[3]) * 0.5;
    // Read from right to left: the front midpoint goes to the origin, the turn is made, the
    // midpoint goes back, and then the present transform leads to world axes. With a rotation of
    // zero this comes down to the present transform.
    const math::Mat4 test = entity->transform() * math::Mat4::Translation(mid) * math::Mat4::RotationZ(rotation) *
                            math::Mat4::Translation(-mid);
    const std::array<math::Vec3, 4> o = {o1, o2, o3, o4};
    // Judged from the present surface, before the change, since it decides which of the two tests
    // below applies.
    const bool inside = BoundingBoxInRange(entity->boundingBox());
    for (std::size_t i = 0; i < 4; ++i) {
        const math::Vec3 corner = test.TransformPoint(p[i] + position + o[i]);
        if (VectorInRange(corner))
            continue;
        // A surface within the range may not leave it with even one corner.
        if (inside)
            return false;
        // Already reaching outside: a corner may stay out only if it comes no farther.
        if (LengthOrZero(corner) > LengthOrZero(test.TransformPoint(p[i])))
            return false;
    }
    return true;
}

// Reads the drawn entity and not the node, so that the panel follows a drag while the node still
// has its old shape. It also serves to replace refused input with the present values.
void VenueTabAdapter::FillPanelFromEntity(std::shared_ptr<view::Entity> entity)
{
    const auto quad = std::dynamic_pointer_cast<view::QuadEntity>(entity);
    if (!quad)
        return;
    const std::shared_ptr<Node> node = FirstNode(quad->id());
    if (!node)
        return;
    const math::Mat4& m = quad->transform();
    const std::array<math::Vec3, 4> p = Corners(*quad);
    for (std::size_t i = 0; i < 4; ++i) {
        const math::Vec3 world = m.TransformPoint(p[i]);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // For P3 (i = 2) and y (axis = 1) this is P1X + 7, the inverse of the division and
            // remainder in ModifyShapeProperty.
            const auto field = static_cast<PropertyFieldId::FieldId>(PropertyFieldId::Quad_P1X + 3 * i + axis);
            SetPanelValue(node, field, world[axis]);
        }
    }
    SetPanelValue(node, PropertyFieldId::Entity_Name, quad->name());
    SetPanelValue(node, PropertyFieldId::Quad_Rotation, quad->rotation());
    SetPanelValue(node, PropertyFieldId::Quad_ListenerHeight, quad->listenerHeight());
    SetPanelValue(node, PropertyFieldId::Quad_ListenerHeightEnabled, quad->listenerHeightEnabled());
    const math::Vec3 mid = m.TransformPoint((p[0] + p[3]) * 0.5);
    SetPanelValue(node, PropertyFieldId::Quad_P0X, mid.x);
    SetPanelValue(node, PropertyFieldId::Quad_P0Y, mid.y);
    SetPanelValue(node, PropertyFieldId::Quad_P0Z, mid.z);
    // Widths are full lengths in space, so a sloping edge shows more than its extent along y.
    SetPanelValue(node, PropertyFieldId::Quad_FrontWidth, LengthOrZero(p[0] - p[3]));
    SetPanelValue(node, PropertyFieldId::Quad_BackWidth, LengthOrZero(p[1] - p[2]));
    // Back height and depth are taken in the frame of the surface, where ModifyShapeProperty
    // writes them, and not in world axes like the corners above.
    SetPanelValue(node, PropertyFieldId::Quad_BackHeight, p[2].z);
    SetPanelValue(node, PropertyFieldId::Quad_BackDepth, p[1].x - p[0].x);
}

// ---------------------------------------------------------------------------------------
// Handle drags
// ---------------------------------------------------------------------------------------

void VenueTabAdapter::ProcessAdornerEditStart(const view::MouseAction& action)
{
    if (!action.hitPoint)
        return;
    const auto adorner = std::dynamic_pointer_cast<view::QuadAdornerEntity>(action.hitPoint->entity);
    const auto surface = adorner ? std::dynamic_pointer_cast<view::QuadEntity>(adorner->owner()) : nullptr;
    if (!surface)
        return;

    // Gathered before anything is deselected, so that the loop does not run over a selection that
    // is being changed. The drag then has one surface to work on.
    std::vector<std::shared_ptr<view::Entity>> others;
    for (const auto id : selection().getSetSelected()) {
        if (id == surface->id())
            continue;
        if (const std::shared_ptr<view::Entity> entity = FirstEntity(id))
            others.push_back(entity);
    }
    if (!others.empty())
        ChangeEntitySelection(false, others, true, false);

    const int detail = action.hitPoint->handleId;
    // Corner and edge ids are treated as one consecutive range from CornerP1 to EdgeP4P1. A handle
    // that is neither in it nor the rotation handle starts nothing.
    if (detail >= view::CornerP1 && detail <= view::EdgeP4P1)
        StartMouseDrag(action, surface);
    else if (detail == view::RotationHandle)
        StartMouseRotate(action, surface);
}

void VenueTabAdapter::StartMouseDrag(const view::MouseAction& action, std::shared_ptr<view::QuadEntity> surface)
{
    // Held weakly, because the view might be closed during the drag; the step function tests it
    // again each time.
    QPointer<view::VenueView3D> view = GetViewById(action.viewId);
    if (!view || !surface || !surface->visible() || surface->locked())
        return;

    // The start state of the drag.
    const std::shared_ptr<QuadNode> node = QuadNodeOf(surface->id());
    const auto adorner =
        action.hitPoint ? std::dynamic_pointer_cast<view::QuadAdornerEntity>(action.hitPoint->entity) : nullptr;
    const int detail = action.hitPoint ? action.hitPoint->handleId : view::NotPickable;
    const bool inSideView = view == sideView();
    // Copies of the exact values, taken before the first step, since the preview overwrites them
    // in the entity.
    const std::array<math::Vec3, 4> startCorners = Corners(*surface);
    const double startRotation = surface->rotation();
    const math::Mat4 startTransform = surface->transform();
    const math::Vec3 startMid = EntityWorldPosition(surface);

    if (adorner && IsCornerHandle(detail)) {
        adorner->ShowTooltip(true, IsMetric(), detail - 1);
        const QFont font = view->font();
        if (lightTheme())
            adorner->SetTooltipTheme(font.family(), font.pointSize(), QColor("#242424"), QColor("#F8F8F8"));
        else
            adorner->SetTooltipTheme(font.family(), font.pointSize(), QColor("#F8F8F8"), QColor("#575757"));
    }

    // Each step measures from where the handle is drawn now to the mouse, not from the start of
    // the drag. A step refused by the rules is therefore not lost: the next one covers the
    // remaining distance.
    auto step = [this, surface, node, view, detail, inSideView](const view::MouseAction& move) {
        if (!view || surface->locked())
            return;
        const std::array<math::Vec3, 4> p = Corners(*surface);
        // The handle's own-frame position and the corners it moves.
        std::array<bool, 4> moves = {false, false, false, false};
        switch (detail) {
        case view::CornerP1:
        case view::CornerP2:
        case view::CornerP3:
        case view::CornerP4:
            moves[static_cast<std::size_t>(detail - view::CornerP1)] = true;
            break;
        case view::EdgeP1P2:
            moves = {true, true, false, false};
            break;
        case view::EdgeP2P3:
            moves = {false, true, true, false};
            break;
        case view::EdgeP3P4:
            moves = {false, false, true, true};
            break;
        case view::EdgeP4P1:
            moves = {true, false, false, true};
            break;
        default:
            return;
        }
        math::Vec3 handle;
        int count = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            if (moves[i]) {
                handle += p[i];
                ++count;
            }
        }
        // The mean of the moved corners is the corner itself or the midpoint of an edge. The
        // default branch has already returned, so the count is 1 or 2.
        handle = handle / static_cast<double>(count);
        const math::Mat4 m = surface->transform();
        view::Viewport& viewport = view->viewport();
        const QPoint s = viewport.WorldToScreen(m.TransformPoint(handle));
        // The lower bound keeps the divisions below from blowing up when the scale is tiny or
        // zero.
        const double k = std::max(viewport.pixelsPerMeter(), view::Viewport::kMinPixelsPerMeter);

        math::Vec3 offset;
        if (inSideView) {
            // Only the height changes in the side view. Screen y grows downward, hence the order
            // of the difference: a handle at 200, the mouse at 150 and 50 pixels per metre give +1
            // m.
            offset = math::Vec3(0.0, 0.0, (s.y() - move.position.y()) / k);
        } else {
            // The angle of the direction along which the handle may move: own x for the front and
            // back edges, own y, a quarter turn further, for the side edges and the corners.
            double f = surface->rotation();
            if (detail != view::EdgeP2P3 && detail != view::EdgeP4P1)
                f += math::kHalfPi;
            // The mouse offset projected on that direction, in pixels, with y turned upward. For
            // the back edge of an unturned surface, a mouse 50 to the right and 20 above gives 50,
            // which is 1 m at 50 pixels per metre; the sideways part is dropped.
            const double c = (move.position.x() - s.x()) * std::cos(f) + (s.y() - move.position.y()) * std::sin(f);
            math::Mat4 inverse;
            if (!Inverse(m, inverse))
                return;
            offset = ToOwnDirection(inverse, math::Vec3(c * std::cos(f) / k, c * std::sin(f) / k, 0.0));
        }
        const bool corner = IsCornerHandle(detail);
        // The control key works in opposite ways: it frees a corner from its mirrored partner, but
        // makes an edge drag mirrored. In the side view there is no mirroring.
        const bool symmetric = !inSideView && (corner ? !move.controlDown : move.controlDown);
        std::array<math::Vec3, 4> o;
        for (std::size_t i = 0; i < 4; ++i) {
            if (moves[i])
                o[i] = offset;
        }
        // Neither recorded nor applied: the step goes through the rules but changes just the drawn
        // surface, leaving the node, the undo history and the SPL map alone.
        ModifyQuadPoints(node, math::Vec3(), o[0], o[1], o[2], o[3], false, false, symmetric, GroupPos::Single);
        UpdateViews();
    };

    auto commit = [this, surface, node, adorner, startCorners, startRotation, startTransform,
                   startMid](bool modified, const view::MouseAction&) {
        // Comes before the test for a change, so the tooltip also goes away after a click that
        // moved nothing.
        if (adorner)
            adorner->ShowTooltip(false, IsMetric(), -1);
        if (!modified)
            return;
        const std::array<math::Vec3, 4> p = Corners(*surface);
        std::array<math::Vec3, 4> o;
        for (std::size_t i = 0; i < 4; ++i)
            o[i] = p[i] - startCorners[i];
        // Has to be read before the shape is restored, as do the offsets above. The rules keep the
        // front midpoint in place within the frame, so its way through the world is the
        // displacement of the whole surface.
        const math::Vec3 move = EntityWorldPosition(surface) - startMid;
        // The preview goes back to the exact start shape, which neither the negated
        // offsets nor the rules may give, before the whole drag is recorded from there.
        surface->restoreShape(startCorners, startRotation, startTransform);
        FillPanelFromEntity(surface);
        // The offsets already hold what the mirror rules added during the steps, so symmetric is
        // false here. The whole drag becomes one undo step.
        ModifyQuadPoints(node, move, o[0], o[1], o[2], o[3], true, true, false, GroupPos::Single);
        UpdateViews();
    };

    StartIncrementalEdit("Quad shape drag", action, commit, step);
}

void VenueTabAdapter::StartMouseRotate(const view::MouseAction& action, std::shared_ptr<view::QuadEntity> surface)
{
    QPointer<view::VenueView3D> view = GetViewById(action.viewId);
    if (!view || !surface || !surface->visible() || surface->locked())
        return;
    const std::shared_ptr<QuadNode> node = QuadNodeOf(surface->id());
    const double startRotation = surface->rotation();

    auto step = [this, surface, node, view](const view::MouseAction& move) {
        if (!view || surface->locked())
            return;
        const QPoint s = view->viewport().WorldToScreen(EntityWorldPosition(surface));
        // With the mouse exactly on the pivot there is no direction to turn to.
        if (s == move.position)
            return;
        const math::Vec3 back = (surface->p2() + surface->p3()) * 0.5;
        // The own-frame angle of the middle of the back edge. Taking it from the mouse angle gives
        // the rotation at which that point faces the mouse; it is zero for a surface whose back
        // lies straight ahead on own x.
        const double u = std::atan2(back.y, back.x);
        const double a = std::atan2(static_cast<double>(s.y() - move.position.y()),
                                    static_cast<double>(move.position.x() - s.x()));
        double wanted = a - u;
        if (move.controlDown) {
            constexpr double kStep = math::kPi / 8.0;
            // Rounds to the nearest multiple of 22.5 degrees by adding half a step before the
            // floor: 30 degrees becomes 41.25 / 22.5, floored to 1, so 22.5; 35 degrees gives 2
            // steps, so 45.
            wanted = std::floor((wanted + kStep / 2.0) / kStep) * kStep;
        }
        // The wanted angle is absolute, so the present one is taken off to get the turn still
        // missing. This is a preview, as in the shape drag.
        ModifyQuadRotation(node, wanted - surface->rotation(), false, false);
        FillPanelFromEntity(surface);
        UpdateViews();
    };

    auto commit = [this, surface, node, startRotation](bool modified, const view::MouseAction&) {
        if (!modified)
            return;
        const double r = surface->rotation();
        // Turns the preview back first: the recorded change below turns node and entity alike, and
        // the entity would otherwise be turned twice. The final angle is read beforehand for that
        // reason.
        ModifyQuadRotation(node, startRotation - r, false, false);
        // One command covers the whole drag. If it ended at the angle it began with, the turn is
        // zero and no command is made.
        ModifyQuadRotation(node, r - startRotation, true, true);
        FillPanelFromEntity(surface);
        UpdateViews();
    };

    StartIncrementalEdit("Quad rotate", action, commit, step);
}

} // namespace orvale
