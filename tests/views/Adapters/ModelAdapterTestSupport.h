/*
 * Supplies a concrete ModelAdapter and the scaffolding to drive it without a visible window. The
 * adapter's kind decides which nodes and entities count as its own, and locking, pasting, hit
 * testing, selection and naming all rest on that answer. Requests are appended to public logs for
 * a test to read, while moves and locks also change real state. A test builds a Tab, adds nodes
 * from the small factories, feeds in mouse actions and then checks the logs, the draw lists or the
 * shared undo stack. The fixture must set up the project first, because adapters reach the venue,
 * settings and command processor through singletons.
 */
#pragma once

// A small editing adapter for the ModelAdapter tests, in two kinds as the application
// has two tabs: a surface adapter (owns QuadNodes, shows plain physical items
// read-only) and an item adapter (owns plain PhysicalNodes drawn as unit boxes, shows
// surfaces read-only). It records what the frame asks of it. The fixture gives each
// adapter a page with an entity list and two views that are created but never shown
// (sized through Viewport::Resize).

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/views/Adapters/ModelAdapter.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerAdornerEntity.h"
#include "src/views/Render/VenueMouseHandler.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "support/ProjectFixture.h"

#include <QLocale>
#include <QUndoStack>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvale::adapter_test {

// A plain item: a box of 1 m about the origin of its transform.
class TestItemEntity : public view::Entity
{
public:
    using view::Entity::Entity;

    // The local origin mapped through the transform, so only the position survives and any
    // rotation or scale has no effect on it.
    math::Vec3 centre() const { return transform().TransformPoint(math::Vec3()); }

    // The box stays axis-aligned and 1 m wide whatever the transform's rotation or scale. With the
    // origin moved to (5, 0, 0) it spans x from 4.5 to 5.5, and y and z from -0.5 to 0.5.
    math::BBox boundingBox() const override
    {
        const math::Vec3 c = centre();
        const math::Vec3 half(0.5, 0.5, 0.5);
        return math::BBox(c - half, c + half);
    }

    // Tests one face of the box, chosen by the ray's main direction, and returns null on a miss.
    // The bounds are inclusive, so a ray touching an edge still hits. The unnamed last argument
    // has no influence on the result.
    std::shared_ptr<view::HitPoint> HitTest(const math::Ray& ray, view::EntityPtr self, double) override
    {
        // The ray against the box's horizontal extent (views look along an axis).
        const math::BBox box = boundingBox();
        const math::Vec3 d = ray.Direction();
        const math::Vec3 o = ray.Origin();
        double t = 0.0;
        math::Vec3 p;
        // A mostly vertical ray is cut with the top face. From (0, 0, 10) along (0, 0, -1), a box
        // about the origin gives t = (0.5 - 10) / -1 = 9.5 and p = (0, 0, 0.5), which lies inside
        // in x and y.
        if (std::abs(d.z) > 0.5) {
            t = (box.Max().z - o.z) / d.z;
            p = ray.PointAt(t);
            if (p.x < box.Min().x || p.x > box.Max().x || p.y < box.Min().y || p.y > box.Max().y)
                return nullptr;
        } else {
            // Here the ray is cut with the face at the lowest y, and the point is checked in x and
            // z. From (0, -10, 0) along (0, 1, 0), the same box gives t = 9.5.
            t = (box.Min().y - o.y) / d.y;
            p = ray.PointAt(t);
            if (p.x < box.Min().x || p.x > box.Max().x || p.z < box.Min().z || p.z > box.Max().z)
                return nullptr;
        }
        return std::make_shared<view::HitPoint>(self, nullptr, ray, 1, t);
    }
};

// One call of MoveEntity with its arguments as received. An undo therefore appears as a further
// entry with the negated delta, not as the removal of an earlier one.
struct Move
{
    unsigned long long entityId;
    math::Vec3 delta;
    bool record;
    bool apply;
    ModelAdapter::GroupPos pos;
};

// One property edit reported through onSelectedPropertyChanged; the value type passed with it is
// not kept.
struct Change
{
    unsigned long long id;
    QString name;
    QVariant value;
};

class TestAdapter : public ModelAdapter
{
public:
    enum Kind
    {
        Surfaces,
        Items
    };

    TestAdapter(Kind kind, EntitySelectionControl* list, QObject* parent)
        : ModelAdapter(list, parent)
        , m_kind(kind)
    {
    }

    // Decides ownership by node type; a null node belongs to neither kind. A QuadNode is also a
    // PhysicalNode, so the item kind has to rule out quads before accepting a physical node, or
    // both adapters would claim surfaces.
    bool IsOwn(const std::shared_ptr<Node>& node) const
    {
        if (m_kind == Surfaces)
            return std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
        return node && !std::dynamic_pointer_cast<QuadNode>(node) && std::dynamic_pointer_cast<PhysicalNode>(node);
    }
    // The entity counterpart of IsOwn. No exclusion is needed here, as each kind checks for its
    // own entity class, and null gives false.
    bool IsOwnEntity(const std::shared_ptr<view::Entity>& entity) const
    {
        if (m_kind == Surfaces)
            return std::dynamic_pointer_cast<view::QuadEntity>(entity) != nullptr;
        return std::dynamic_pointer_cast<TestItemEntity>(entity) != nullptr;
    }

    // The other tab's items, shown read-only, rebuilt from the tree (as the real tabs do
    // when the other adapter reports entitiesChanged).
    void ReloadOther()
    {
        // The previous loading state is saved and put back at the end, so a call made during an
        // outer load does not end that load early.
        const bool wasLoading = isLoading();
        setLoading(true);
        // The loop walks a copy, so removing nodes from the scene cannot invalidate the iteration.
        // Own nodes are left in place, and only the foreign ones are dropped and rebuilt.
        const std::vector<std::shared_ptr<Node>> shown(associations().nodes().begin(), associations().nodes().end());
        for (const auto& node : shown) {
            if (!IsOwn(node))
                RemoveNodeFromScene(node, false, true, false, GroupPos::Single);
        }
        const std::shared_ptr<Node> root = ProjectDefinition::instance()->venue()->root();
        // The tree is gathered in full before anything is added, which keeps the iterator
        // independent of what AddNode does.
        std::vector<std::shared_ptr<Node>> nodes;
        for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
            nodes.push_back(*it);
        for (const auto& node : nodes) {
            // The root is only the container and is skipped. IsAddable then filters out nodes that
            // are not physical, since IsOwn is false for those as well.
            if (node != root && !IsOwn(node) && IsAddable(node))
                AddNode(node, false, false, true, GroupPos::Single);
        }
        setLoading(wasLoading);
    }

    // Holds nothing but the default-constructed entry that closes each of these tables, so there
    // are no integer properties. The tables are function statics, built on first use, and the
    // returned pointer stays valid afterwards.
    static const FuncEntry<int>* IntTable()
    {
        static const FuncEntry<int> table[] = {FuncEntry<int>()};
        return table;
    }
    // Each entry ties a field id and an undo text to the entity's getter and setter and the node's
    // setter, so view and document can be changed together. New entries must go before the empty
    // closing one.
    static const FuncEntry<double>* DoubleTable()
    {
        static const FuncEntry<double> table[] = {
            MakeEntry<double, view::QuadEntity, QuadNode>(PropertyFieldId::Quad_ListenerHeight, "Modify %1 listener",
                                                          &view::QuadEntity::listenerHeight,
                                                          &view::QuadEntity::setListenerHeight,
                                                          &QuadNode::setListenerHeight),
            FuncEntry<double>()};
        return table;
    }
    // Typed for QuadEntity and QuadNode, so these entries describe surfaces only; the lock of a
    // plain item lives in lockedItems instead.
    static const FuncEntry<bool>* BoolTable()
    {
        static const FuncEntry<bool> table[] = {
            MakeEntry<bool, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Lock, "Modify %1 lock",
                                                        &view::Entity::locked, &view::Entity::setLocked,
                                                        &QuadNode::setLocked),
            MakeEntry<bool, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Visibility, "Modify %1 visible",
                                                        &view::Entity::visible, &view::Entity::setVisible,
                                                        &QuadNode::setVisible),
            MakeEntry<bool, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Transparency,
                                                        "Modify %1 transparent", &view::Entity::transparent,
                                                        &view::Entity::setTransparent, &QuadNode::setTransparent),
            FuncEntry<bool>()};
        return table;
    }
    static const FuncEntry<QColor>* ColorTable()
    {
        static const FuncEntry<QColor> table[] = {
            MakeEntry<QColor, view::QuadEntity, QuadNode>(PropertyFieldId::Entity_Color, "Modify %1 color",
                                                          &view::QuadEntity::color, &view::QuadEntity::setColor,
                                                          &QuadNode::setColor),
            FuncEntry<QColor>()};
        return table;
    }
    // Uses the base types Entity and Node, so the name entry fits surfaces and items alike.
    static const FuncEntry<std::string>* StringTable()
    {
        static const FuncEntry<std::string> table[] = {
            MakeEntry<std::string, view::Entity, Node>(PropertyFieldId::Entity_Name, "Modify %1 name",
                                                       &view::Entity::name, &view::Entity::setName, &Node::setName),
            FuncEntry<std::string>()};
        return table;
    }

    const FuncEntry<int>* IntegerUpdateFunctions() override { return IntTable(); }
    const FuncEntry<double>* DoubleUpdateFunctions() override { return DoubleTable(); }
    const FuncEntry<bool>* BoolUpdateFunctions() override { return BoolTable(); }
    const FuncEntry<QColor>* QColorUpdateFunctions() override { return ColorTable(); }
    const FuncEntry<std::string>* StringUpdateFunctions() override { return StringTable(); }

    // Chooses the adorner by entity type and reason. Surfaces have one for selection and another
    // for being added, other entities have one for selection only, and every other combination,
    // including a null entity, gives null. Ownership is not checked here.
    std::shared_ptr<view::Entity> GetAdornerForEntity(view::Viewport& viewport, std::shared_ptr<view::Entity> entity,
                                                      double size, bool isSideView, AdornerReason reason) override
    {
        std::shared_ptr<view::Entity> adorner;
        if (std::dynamic_pointer_cast<view::QuadEntity>(entity)) {
            if (reason == AdornerReason::Selection)
                adorner = std::make_shared<view::QuadAdornerEntity>(viewport, entity, isSideView, size);
            else if (reason == AdornerReason::Added)
                adorner = std::make_shared<view::ListenerPlaneAdorner>(viewport, entity, size);
        } else if (entity && reason == AdornerReason::Selection) {
            adorner = std::make_shared<view::SpeakerAdornerEntity>(viewport, entity, isSideView, size);
        }
        // The theme is applied before the adorner is handed out, and only if one was made.
        if (adorner)
            RefreshEntityTheme(adorner);
        return adorner;
    }
    // The reverse of GetAdornerForEntity. An adorner class added there needs a matching case here,
    // or it will be reported as None.
    AdornerReason GetAdornerPurpose(std::shared_ptr<view::AdornerEntity> adorner) override
    {
        if (std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(adorner))
            return AdornerReason::Added;
        if (std::dynamic_pointer_cast<view::QuadAdornerEntity>(adorner) ||
            std::dynamic_pointer_cast<view::SpeakerAdornerEntity>(adorner))
            return AdornerReason::Selection;
        return AdornerReason::None;
    }
    void ProcessAdornerEditStart(const view::MouseAction& action) override { adornerStarts.push_back(action); }
    std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D*) override
    {
        return std::make_shared<view::VenueMouseHandler>();
    }
    // A null entity is logged as 0, so clearing the panel also leaves a trace in the list.
    void FillPanelFromEntity(std::shared_ptr<view::Entity> entity) override
    {
        fills.push_back(entity ? entity->id() : 0);
    }
    // Stricter than IsHittable: a locked or hidden entity of the own kind can be hit but not
    // selected.
    bool IsSelectable(std::shared_ptr<view::Entity> entity) override
    {
        return IsOwnEntity(entity) && entity->visible() && !entity->locked();
    }
    // Accepts physical nodes of both kinds, because ReloadOther relies on it to show the other
    // tab's items.
    bool IsAddable(std::shared_ptr<Node> node) override
    {
        return std::dynamic_pointer_cast<PhysicalNode>(node) != nullptr;
    }
    bool IsZoomable(std::shared_ptr<view::Entity> entity) override { return entity && entity->visible(); }
    bool IsHittable(std::shared_ptr<view::Entity> entity) override { return IsOwnEntity(entity); }
    // For own nodes a lock blocks every field except the lock itself, which must stay editable so
    // that it can be released. Foreign physical nodes pass without a lock check, and a null node
    // is refused.
    bool IsEditable(std::shared_ptr<Node> node, PropertyFieldId::FieldId field) override
    {
        if (!IsOwn(node))
            return std::dynamic_pointer_cast<PhysicalNode>(node) != nullptr;
        return field == PropertyFieldId::Entity_Lock || !IsLocked(node);
    }
    bool IsPasteable(std::shared_ptr<Node> node) override { return IsOwn(node); }
    math::Vec3 EntityWorldPosition(std::shared_ptr<view::Entity> entity) override
    {
        return entity ? entity->transform().TransformPoint(math::Vec3()) : math::Vec3();
    }
    // Works in two passes when recording: the outer call only creates a command, and the command
    // calls back with record off to do the actual move. With record off no lock is checked.
    void MoveEntity(std::shared_ptr<view::Entity> entity, const math::Vec3& delta, bool record, bool apply,
                    GroupPos pos) override
    {
        if (!entity)
            return;
        // Logged before the edit check, so a refused move still appears. A recorded move adds a
        // second entry with record false and apply true once its command runs.
        moves.push_back({entity->id(), delta, record, apply, pos});
        const std::shared_ptr<Node> node = FirstNode(entity->id());
        if (record) {
            // Reached with a null node as well, for which IsEditable gives false, so no command is
            // created for an entity without a node or for a locked own one.
            if (!IsEditable(node, PropertyFieldId::None))
                return;
            // Undo applies the negated delta instead of restoring a saved transform: a move by (2,
            // 0, 0) is taken back by (-2, 0, 0). The functors share ownership of the entity but
            // hold the adapter by plain pointer, so the adapter must outlive any use of the
            // command.
            CommandProcessor::Instance()->Execute(GenericFunctorCommand(
                QStringLiteral("Move %1").arg(QString::fromStdString(entity->name())),
                [this, entity, delta, pos] { MoveEntity(entity, delta, false, true, pos); },
                [this, entity, delta, pos] { MoveEntity(entity, -delta, false, true, pos); }));
            return;
        }
        // The translation stands on the left of the existing transform; the other order would give
        // a different result for a rotated or scaled entity.
        entity->setTransform(math::Mat4::Translation(delta) * entity->transform());
        // Without apply only the entity moves and the node keeps its transform, so the view can
        // run ahead of the document. With it, both receive the same delta and stay in step.
        if (apply) {
            if (auto physical = std::dynamic_pointer_cast<PhysicalNode>(node))
                physical->setTransform(math::Mat4::Translation(delta) * physical->transform());
        }
    }
    // Returns null for nodes that are not physical, and for every node while failEntityCreation is
    // set, which lets a test exercise the failure path. Quads are tested first because they would
    // also pass the physical cast.
    std::shared_ptr<view::Entity> CreateEntityFromNode(std::shared_ptr<Node> node) override
    {
        if (failEntityCreation)
            return nullptr;
        if (std::dynamic_pointer_cast<QuadNode>(node))
            return CreateQuadEntityFromNode(node);
        auto physical = std::dynamic_pointer_cast<PhysicalNode>(node);
        if (!physical)
            return nullptr;
        auto entity = std::make_shared<TestItemEntity>(node->name());
        entity->setTransform(physical->transform());
        // The lock is copied from the set when the entity is built, so an item locked beforehand
        // starts out locked.
        entity->setLocked(lockedItems.count(node.get()) != 0);
        return entity;
    }
    bool IsLocked(std::shared_ptr<Node> node) override
    {
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(node))
            return quad->locked();
        return node && lockedItems.count(node.get()) != 0;
    }
    // Foreign and null nodes are ignored. Quads carry the flag themselves, while items are tracked
    // in lockedItems; repeating a lock or unlock on an item changes nothing, as set insertion and
    // erasure tolerate it.
    void SetLock(std::shared_ptr<Node> node, bool locked) override
    {
        if (!IsOwn(node))
            return;
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(node)) {
            quad->setLocked(locked);
        } else if (locked) {
            lockedItems.insert(node.get());
        } else {
            lockedItems.erase(node.get());
        }
    }
    void AddNodeToControl(std::shared_ptr<Node> node) override
    {
        if (!IsOwn(node) || entityList() == nullptr)
            return;
        auto quad = std::dynamic_pointer_cast<QuadNode>(node);
        // Items have none of the surface properties, so they are listed as opaque, visible and
        // with an invalid default QColor.
        entityList()->addEntity(node->id(), QString::fromStdString(node->name()), quad && quad->transparent(),
                                quad ? quad->visible() : true, IsLocked(node), quad ? quad->color() : QColor(), false);
    }
    std::shared_ptr<Node> GetDefaultNode() override
    {
        std::shared_ptr<PhysicalNode> node;
        if (m_kind == Surfaces) {
            // A flat rectangle at z = 0, 15 long in x and 10 wide in y, starting at x = 0 and
            // centred on y = 0. Its constructor name is replaced below.
            auto quad = std::make_shared<QuadNode>("unnamed quad", math::Vec3(0, 5, 0), math::Vec3(15, 5, 0),
                                                   math::Vec3(15, -5, 0), math::Vec3(0, -5, 0), QColor("#ff8632"),
                                                   1.0, 0.0);
            node = quad;
        } else {
            node = std::make_shared<PhysicalNode>();
        }
        // Done after the node has its final type, because BaseName picks its word by that type.
        node->setName(GetUniqueName(node));
        return node;
    }
    // Each kind maps to its own view and tab ids, here and in the two methods below, so the two
    // adapters do not share a settings slot.
    ProjectSettings::View GetPlanViewSettingId() override
    {
        return m_kind == Surfaces ? ProjectSettings::VenuePlanView : ProjectSettings::SpeakerPlanView;
    }
    ProjectSettings::View GetSideViewSettingId() override
    {
        return m_kind == Surfaces ? ProjectSettings::VenueSideView : ProjectSettings::SpeakerSideView;
    }
    ProjectSettings::Tab GetSettingsTab() override
    {
        return m_kind == Surfaces ? ProjectSettings::VenueTab : ProjectSettings::SpeakerTab;
    }
    // Nodes of the other kind fall back to the base class name, so the short words are used for
    // own nodes only.
    std::string BaseName(const std::shared_ptr<Node>& node) override
    {
        if (!IsOwn(node))
            return ModelAdapter::BaseName(node);
        return m_kind == Surfaces ? "Surface" : "Item";
    }
    // Only logs the edit; this override changes neither node nor entity.
    void onSelectedPropertyChanged(unsigned long long id, const QString& name, const PropertyValueType&,
                                   const QVariant& value) override
    {
        changes.push_back({id, name, value});
    }
    void onSelectedPropertyFocusChanged(unsigned long long, const QString&, bool) override {}

    using ModelAdapter::setPlanViewZoomLevel;
    using ModelAdapter::setSideViewZoomLevel;

    std::vector<unsigned long long> fills;
    std::vector<Change> changes;
    std::vector<Move> moves;
    std::vector<view::MouseAction> adornerStarts;
    // Locks of plain items, keyed by node address. The pointers are used for comparison only and
    // do not keep the nodes alive.
    std::set<const Node*> lockedItems;
    bool failEntityCreation = false;

private:
    Kind m_kind;
};

// One tab: a page widget holding the entity list and two views, and its adapter.
struct Tab
{
    // Builds the list and views before the adapter, which needs them, and resets the adapter last,
    // when both views are attached.
    explicit Tab(TestAdapter::Kind kind, int width = 400, int height = 300)
    {
        page = std::make_unique<QWidget>();
        list = new EntitySelectionControl(kind == TestAdapter::Surfaces ? TabUtil::VenueTab : TabUtil::SpeakerTab,
                                          kind == TestAdapter::Surfaces ? "VenueTab" : "SpeakerTab", page.get());
        plan = new view::VenueView3D(page.get());
        side = new view::VenueView3D(page.get());
        for (view::VenueView3D* view : {plan, side}) {
            view->resize(width, height);
            // Qt holds back the resize event of a hidden widget until it is shown, so the viewport
            // must be given its size directly; otherwise picking and projection would not work
            // with the requested one.
            view->viewport().Resize(width, height);
        }
        adapter = new TestAdapter(kind, list, page.get());
        adapter->AddPlanView(plan);
        adapter->AddSideView(side);
        adapter->Clean(true);
    }

    // Parent of the widgets and the adapter below, which are deleted with it. The plain pointers
    // do not own anything and must not be used once the page is gone.
    std::unique_ptr<QWidget> page;
    EntitySelectionControl* list = nullptr;
    view::VenueView3D* plan = nullptr;
    view::VenueView3D* side = nullptr;
    TestAdapter* adapter = nullptr;
};

// A 2 by 2 square whose placement point is the middle of its left edge, not its centre: at (5, 0,
// 0) it covers x from 5 to 7 and y from -1 to 1.
inline std::shared_ptr<QuadNode> MakeSurface(const std::string& name, const math::Vec3& at = math::Vec3())
{
    auto quad = std::make_shared<QuadNode>(name, math::Vec3(0, 1, 0), math::Vec3(2, 1, 0), math::Vec3(2, -1, 0),
                                           math::Vec3(0, -1, 0), QColor("#336699"), 1.2, 0.0);
    quad->setTransform(math::Mat4::Translation(at));
    return quad;
}

// Unlike MakeSurface, the given point becomes the centre of the drawn box.
inline std::shared_ptr<PhysicalNode> MakeItem(const std::string& name, const math::Vec3& at = math::Vec3())
{
    auto item = std::make_shared<PhysicalNode>();
    item->setName(name);
    item->setTransform(math::Mat4::Translation(at));
    return item;
}

// How many entries of the view's draw list hold an entity of type T.
template <typename T>
int CountIn(const view::VenueView3D& view)
{
    int n = 0;
    // The cast also matches classes derived from T and skips null entries. An entity listed twice
    // counts twice, as the list is not checked for duplicates.
    for (const auto& entity : view.drawList())
        if (std::dynamic_pointer_cast<T>(entity))
            ++n;
    return n;
}

// Fills in the fields the tests vary and leaves the rest of MouseAction at its defaults. The view
// must not be null, since its id tells the receiver where the action took place.
inline view::MouseAction Action(view::MouseActionType type, const view::VenueView3D* view,
                                std::shared_ptr<view::Entity> entity = nullptr, bool control = false,
                                QPoint position = QPoint(), QPoint delta = QPoint())
{
    view::MouseAction action;
    action.type = type;
    action.viewId = view->id();
    action.entity = std::move(entity);
    action.controlDown = control;
    action.position = position;
    action.moveDelta = delta;
    return action;
}

// The project document fixture with the UI settings at their defaults (light theme,
// metric) and the C locale.
class AdapterFixture : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base runs first, so the values written below are the ones in force when the test
        // begins.
        project_test::ProjectFixture::SetUp();
        QLocale c(QLocale::C);
        // Without this option, grouping would turn 1234.5 into "1,234.5" in formatted text. The
        // default locale applies to every QLocale constructed without arguments.
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(c);
        AppSettings::Instance()->GetUiSettings()->setTheme(UiTypes::Day);
        AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(UnitSettings::Metric);
        // Pairing is switched on for both tabs, so each test starts from the same zoom behaviour
        // whichever kind it uses.
        ProjectDefinition::instance()->projectSettings()->setZoomIsPaired(ProjectSettings::VenueTab, true);
        ProjectDefinition::instance()->projectSettings()->setZoomIsPaired(ProjectSettings::SpeakerTab, true);
    }

    void TearDown() override
    {
        // The settings object is a singleton that outlives the test, so a unit changed by a test
        // is put back before the project is torn down.
        AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(UnitSettings::Metric);
        project_test::ProjectFixture::TearDown();
    }

    // The undo stack of the shared command processor, so commands recorded by either tab's adapter
    // end up in the same place.
    static QUndoStack* stack() { return CommandProcessor::Instance()->GetUndoStack(); }
};

} // namespace orvale::adapter_test
