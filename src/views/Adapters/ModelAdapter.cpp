/*
 * Keeps the venue's node tree, the entities drawn in a plan and a side view, the item list and the
 * property panel in step. AddNode turns a node into an entity and links the two in m_associations,
 * which lookups, hit tests and removal then rely on. Mouse input arrives through a handler per
 * view and ends in ProcessMouseAction, which turns it into selection, panning or an incremental
 * edit. Recorded changes go to the command processor as a pair of functions that call the same
 * methods again with record set to false. Zoom levels and camera positions are written to the
 * project settings and read back in Clean.
 */
#include "src/views/Adapters/ModelAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Commands/IterativeUndoOperation.h"
#include "src/data/Commands/ScopedUndoGroup.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/NodeClipboard.h"
#include "src/data/Nodes/NodeSerializationHelper.h"
#include "src/data/Nodes/PhysicalNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/views/Adapters/AnimationQueue.h"
#include "src/views/Adapters/ItemPlacement.h"
#include "src/views/Adapters/KeyboardShortcutHandler.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"
#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/MouseHandler.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvale {

namespace {

void LogError(const char* text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

void LogWarning(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Warning, text);
}

QString FieldName(PropertyFieldId::FieldId field)
{
    return PropertyFieldId::ItemString(field);
}

bool IsDegenerate(const math::BBox& box)
{
    // True for a box shrunk to a point within the tolerance of IsEqual. A flat box, such as a
    // horizontal surface without height, is not degenerate.
    return math::IsEqual(box.Min().x, box.Max().x) && math::IsEqual(box.Min().y, box.Max().y) &&
           math::IsEqual(box.Min().z, box.Max().z);
}

bool IsAllZero(const math::BBox& box)
{
    // An exact test, used by GetEntitiesBoundingBox to pass over entities without an extent, which
    // would otherwise pull the union towards the world origin.
    return box.Min().x == 0.0 && box.Min().y == 0.0 && box.Min().z == 0.0 && box.Max().x == 0.0 &&
           box.Max().y == 0.0 && box.Max().z == 0.0;
}

// "X", "Y" or "Z" when the direction lies within 0.001 of that positive unit axis.
std::string AxisName(const math::Vec3& direction)
{
    const math::Vec3 d = direction.Normalized();
    if ((d - math::Vec3(1.0, 0.0, 0.0)).Length() < 0.001)
        return "X";
    if ((d - math::Vec3(0.0, 1.0, 0.0)).Length() < 0.001)
        return "Y";
    if ((d - math::Vec3(0.0, 0.0, 1.0)).Length() < 0.001)
        return "Z";
    // Negative and oblique directions get an empty name, so ComputeGridLabels does not take such a
    // camera for one of the standard views.
    return std::string();
}

// Passed as a view id to setViewZoomSlider, this value addresses both views at once.
constexpr unsigned long long kAllViews = std::numeric_limits<unsigned long long>::max();

} // namespace

// ---------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------

ModelAdapter::ModelAdapter(EntitySelectionControl* control, QObject* parent)
    : AdapterBase(parent)
    , m_entityList(control)
{
    m_animationQueue = std::make_unique<AnimationQueue>();
    // The parent has to be a QWidget. For another object, or for null, the cast gives null and the
    // shortcut handler refuses it with an exception, so the construction fails here.
    m_shortcuts = std::make_unique<KeyboardShortcutHandler>(qobject_cast<QWidget*>(parent));

    // The list control is optional. The methods that use m_entityList test it first, so an adapter
    // without a list still drives its views.
    if (control != nullptr) {
        control->setEntityChangeListener(this);
        control->setEntitySelectionListener(this);
    }

    connect(projectSettings(), &ProjectSettings::zoomIsPairedChanged, this, &ModelAdapter::onZoomPairedChanged);

    m_itemPlacement = std::make_unique<ItemPlacement>();
    m_animationQueue->Initialize(33);

    // Both actions belong to the adapter but act on the undo stack shared through the command
    // processor. They stay hidden and are triggered by the toolbar's undo and redo properties in
    // onBoundPropertyChanged.
    QUndoStack* stack = CommandProcessor::Instance()->GetUndoStack();
    m_undoAction = stack->createUndoAction(this, QString());
    CheckAlloc(m_undoAction);
    m_undoAction->setVisible(false);
    m_redoAction = stack->createRedoAction(this, QString());
    CheckAlloc(m_redoAction);
    m_redoAction->setVisible(false);

    RegisterShortcuts();
}

// The members go in reverse order of declaration; a drag still in progress is dropped
// without a commit (the operation logs that itself).
ModelAdapter::~ModelAdapter() = default;

void ModelAdapter::RegisterShortcuts()
{
    KeyboardShortcutHandler& keys = *m_shortcuts;
    keys.add(QKeySequence::SelectAll, [this] { SelectAll(); });
    // Zooming in answers to both the equals and the plus key, because on many keyboards plus is
    // the shifted equals key.
    keys.add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [this] { ZoomInCurrentView(); });
    keys.add(QKeySequence(Qt::CTRL + Qt::Key_Plus), [this] { ZoomInCurrentView(); });
    keys.add(QKeySequence::ZoomOut, [this] { ZoomOutCurrentView(); });
    // The first argument is a direction code read by NudgeSelectedEntities: 0 right, 1 up, 2 left,
    // 3 down. The second is true with Ctrl and selects the fine step.
    keys.add(QKeySequence(Qt::Key_Left), [this] { NudgeSelectedEntities(2, false); });
    keys.add(QKeySequence(Qt::CTRL + Qt::Key_Left), [this] { NudgeSelectedEntities(2, true); });
    keys.add(QKeySequence(Qt::Key_Right), [this] { NudgeSelectedEntities(0, false); });
    keys.add(QKeySequence(Qt::CTRL + Qt::Key_Right), [this] { NudgeSelectedEntities(0, true); });
    keys.add(QKeySequence(Qt::Key_Up), [this] { NudgeSelectedEntities(1, false); });
    keys.add(QKeySequence(Qt::CTRL + Qt::Key_Up), [this] { NudgeSelectedEntities(1, true); });
    keys.add(QKeySequence(Qt::Key_Down), [this] { NudgeSelectedEntities(3, false); });
    keys.add(QKeySequence(Qt::CTRL + Qt::Key_Down), [this] { NudgeSelectedEntities(3, true); });
    keys.add(QKeySequence::Cut, [this] {
        // The copy has to come first, because the removal takes the selected nodes out of the
        // selection that the copy reads. Locked nodes are skipped in the copy, since a cut leaves
        // them in the venue.
        CopySelectedEntities(true, true);
        RemoveSelected(true);
    });
    // A plain copy takes locked items along, as nothing is removed. PasteEntities unlocks the new
    // nodes.
    keys.add(QKeySequence::Copy, [this] { CopySelectedEntities(false, false); });
    keys.add(QKeySequence::Paste, [this] { PasteEntities(); });
    keys.add(QKeySequence(Qt::Key_Backspace), [this] { RemoveSelected(true); });
}

ProjectSettings* ModelAdapter::projectSettings() const
{
    return ProjectDefinition::instance()->projectSettings();
}

std::shared_ptr<Node> ModelAdapter::venueRoot() const
{
    Venue* venue = ProjectDefinition::instance()->venue();
    return venue != nullptr ? venue->root() : nullptr;
}

bool ModelAdapter::hasIncrementalEdit() const
{
    return m_incrementalEdit && m_incrementalEdit->isInProgress();
}

void ModelAdapter::AddPlanView(view::VenueView3D* view)
{
    if (view == nullptr)
        return;
    m_planView = view;
    AddViewHelper(view);
    // The plan view becomes the current one at once, so the zoom and arrow keys have a target
    // before the first mouse action.
    m_currentView = view;
    onZoomPairedChanged(GetSettingsTab());
}

void ModelAdapter::AddSideView(view::VenueView3D* view)
{
    if (view == nullptr)
        return;
    m_sideView = view;
    AddViewHelper(view);
    // Outside loading this also brings the side view to the plan view's zoom level, since
    // onZoomPairedChanged takes the plan level as its reference.
    onZoomPairedChanged(GetSettingsTab());
}

void ModelAdapter::AddViewHelper(view::VenueView3D* view)
{
    // The list holds guarded pointers. A view destroyed elsewhere leaves a null entry behind,
    // which is why the loops over m_views test each one.
    m_views.emplace_back(view);
    std::shared_ptr<view::MouseHandler> handler = CreateMouseHandler(view);
    // A view without a handler is still listed and drawn into, but it gets no mouse input and the
    // colours are not applied here.
    if (!handler)
        return;

    auto helper = std::make_shared<view::MouseHelper>();
    // The handler can outlive the view, so the functions below hold a guarded pointer and the ones
    // that need the view test it.
    QPointer<view::VenueView3D> guarded(view);
    helper->hitTest = [this, guarded](int x, int y) { return HitTestMouseCoords(guarded, x, y); };
    // While the zoom is paired, the plan level answers for both views. The side level is used just
    // for the side view of an unpaired tab.
    helper->zoomLevel = [this, guarded]() {
        if (!m_zoomPaired && guarded && m_sideView && guarded->id() == m_sideView->id())
            return m_sideZoomLevel;
        return m_planZoomLevel;
    };
    const unsigned long long viewId = view->id();
    helper->zoomAtPoint = [this, viewId](double level, const QPointF& position) {
        // SetZoomLevel ignores a level outside 1 to 100. Clamping first lets a step that
        // overshoots land on the limit: a request for 104 zooms to 100 instead of doing nothing.
        ZoomAtPoint(std::clamp(level, 1.0, 100.0), viewId, position);
    };
    handler->setMouseHelper(helper);
    handler->setViewId(viewId);
    handler->cursorManager().SetView(view);
    m_mouseHandlers.push_back(handler);

    // These two connections form the input path: the view emits raw mouse events, the handler
    // turns them into actions, and ProcessMouseAction carries them out. The handler is kept alive
    // by m_mouseHandlers.
    connect(view, &view::VenueView3D::mouseEvent, handler.get(), &view::MouseHandler::ProcessMouseEvent);
    connect(handler.get(), &view::MouseHandler::MouseAction, this, &ModelAdapter::ProcessMouseAction);

    // The stored colours are applied again to the whole list of views, so that a view added after
    // a theme change looks like the others.
    SetViewColors(m_gridColor1, m_gridColor2, m_gridColor3, m_backgroundColor);
}

view::VenueView3D* ModelAdapter::GetViewById(unsigned long long id) const
{
    for (const auto& view : m_views) {
        if (view && view->id() == id)
            return view;
    }
    return nullptr;
}

void ModelAdapter::SetLastUsedView(unsigned long long id)
{
    // An unknown id leaves the current view as it was, so a late action from a destroyed view does
    // not take the keyboard target away.
    if (view::VenueView3D* view = GetViewById(id))
        m_currentView = view;
}

void ModelAdapter::UpdateViews()
{
    for (const auto& view : m_views) {
        if (view)
            view->update();
    }
}

void ModelAdapter::SetViewColors(QColor grid1, QColor grid2, QColor grid3, QColor background)
{
    m_gridColor1 = grid1;
    m_gridColor2 = grid2;
    m_gridColor3 = grid3;
    m_backgroundColor = background;
    for (const auto& view : m_views) {
        if (!view)
            continue;
        view->SetBackgroundColor(background);
        if (view->grid())
            view->grid()->SetColors(grid1, grid2, grid3);
    }
}

void ModelAdapter::onZoomPairedChanged(ProjectSettings::Tab tab)
{
    // The settings report changes for the tabs of the project through one signal; changes of
    // another tab are ignored here.
    if (tab != GetSettingsTab())
        return;
    m_zoomPaired = projectSettings()->zoomIsPaired(tab);
    // While a venue is loading just the flag is taken over. The levels come from the project
    // settings in Clean and must not be overwritten by aligning them here.
    if (m_loading)
        return;
    // The plan view's level wins. With the plan at 40 and the side at 70, the first call below
    // finds nothing to change and the second sets the side view to 40.
    const double level = m_planZoomLevel;
    if (m_planView)
        setPlanViewZoomLevel(level, true);
    if (m_sideView)
        setSideViewZoomLevel(level, true);
}

void ModelAdapter::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    m_lightTheme = theme == UiTypes::Day;
    if (m_lightTheme)
        SetViewColors(QColor("#c8c8c8"), QColor("#575757"), QColor("#f3f3f3"), QColor("#FFFFFF"));
    else
        SetViewColors(QColor("#3d3d3d"), QColor("#aaaaaa"), QColor("#242424"), QColor("#000000"));

    // Copies: a theme refresh must not change the sets it walks.
    const AssociationManager::EntitySet entities = m_associations.entities();
    for (const auto& entity : entities)
        RefreshEntityTheme(entity);
    const AssociationManager::AdornerSet adorners = m_associations.adorners();
    for (const auto& adorner : adorners)
        RefreshEntityTheme(adorner);
    // Selection boxes hang on their views and are reached through them here, in addition to the
    // associated entities and adorners above.
    for (const auto& view : m_views) {
        if (view && view->selectionBox())
            RefreshEntityTheme(view->selectionBox());
    }
}

void ModelAdapter::RegisterForSettings()
{
    // Clean calls this on each run, and without the flag a further connection per view would be
    // made each time. Views have to be added before the first call, since later ones are not
    // connected to the unit setting.
    if (m_registeredForSettings)
        return;
    onAppThemeChanged(AppSettings::Instance()->GetUiSettings()->getTheme());
    UnitSettings* units = AppSettings::Instance()->GetUnitSettings();
    for (const auto& view : m_views) {
        if (!view)
            continue;
        view->SetMetric(IsMetric());
        // The connection lives as long as the adapter, which may be longer than the view, hence
        // the guarded copy in the lambda.
        QPointer<view::VenueView3D> guarded = view;
        connect(units, &UnitSettings::measurementUnitsChanged, this, [guarded] {
            if (guarded)
                guarded->SetMetric(IsMetric());
        });
    }
    m_registeredForSettings = true;
}

bool ModelAdapter::IsMetric()
{
    return AppSettings::Instance()->GetUnitSettings()->getMeasurementUnits() == UnitSettings::Metric;
}

void ModelAdapter::updateBoundProperty(const QString& name, const QVariant& value)
{
    if (m_toolbarUpdater != nullptr)
        m_toolbarUpdater->updateBoundPropertyValue(name, value);
}

void ModelAdapter::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (event != BoundPropertyEvent::ValueChanged)
        return;
    if (name == FieldName(PropertyFieldId::Toolbar_AddEntity)) {
        AddDefaultEntity(true);
    } else if (name == FieldName(PropertyFieldId::Toolbar_DuplicateEntity)) {
        // Duplicating has no action of its own; copy and paste do it.
    } else if (name == FieldName(PropertyFieldId::Toolbar_Undo)) {
        if (m_undoAction != nullptr)
            m_undoAction->trigger();
    } else if (name == FieldName(PropertyFieldId::Toolbar_Redo)) {
        if (m_redoAction != nullptr)
            m_redoAction->trigger();
    } else if (name == FieldName(PropertyFieldId::Toolbar_DeleteEntity)) {
        RemoveSelected(true);
    } else if (name == FieldName(PropertyFieldId::Toolbar_LinkViews)) {
        // The flag is set before it is stored, so it already holds if the settings answer at once.
        // Aligning the two levels is left to onZoomPairedChanged, which is connected to the
        // settings' signal.
        m_zoomPaired = value.toBool();
        projectSettings()->setZoomIsPaired(GetSettingsTab(), m_zoomPaired);
    } else if (name == FieldName(PropertyFieldId::Toolbar_SliderPlan)) {
        if (m_planView)
            setPlanViewZoomLevel(value.toDouble(), true);
    } else if (name == FieldName(PropertyFieldId::Toolbar_SliderSide)) {
        if (m_sideView)
            setSideViewZoomLevel(value.toDouble(), true);
    } else if (name == FieldName(PropertyFieldId::Toolbar_ZoomToFit)) {
        ZoomToFitContents();
    }
}

void ModelAdapter::ZoomInCurrentView()
{
    if (!m_currentView)
        return;
    // One level per key press, held at 100: from 99.5 the view goes to 100. Without the limit
    // SetZoomLevel would refuse 100.5 and the last half step would be lost.
    if (m_currentView == m_planView)
        setPlanViewZoomLevel(std::min(m_planZoomLevel + 1.0, 100.0), true);
    else if (m_currentView == m_sideView)
        setSideViewZoomLevel(std::min(m_sideZoomLevel + 1.0, 100.0), true);
}

void ModelAdapter::ZoomOutCurrentView()
{
    if (!m_currentView)
        return;
    // The lower end is held at 1 for the same reason: 1.5 goes to 1, while 0.5 would be refused.
    if (m_currentView == m_planView)
        setPlanViewZoomLevel(std::max(m_planZoomLevel - 1.0, 1.0), true);
    else if (m_currentView == m_sideView)
        setSideViewZoomLevel(std::max(m_sideZoomLevel - 1.0, 1.0), true);
}

bool ModelAdapter::IsSelectionChangeAllowed(const std::vector<unsigned long long>&,
                                            const std::vector<unsigned long long>&, bool)
{
    // Nothing is vetoed here, so ChangeEntitySelection goes on whenever the selection really
    // differs.
    return true;
}

void ModelAdapter::SelectionChanged(const std::vector<unsigned long long>&, const std::vector<unsigned long long>&)
{
}

bool ModelAdapter::IsHorizontallyMoveableInView(std::shared_ptr<view::Entity>, unsigned long long)
{
    return true;
}

bool ModelAdapter::IsVerticallyMoveableInView(std::shared_ptr<view::Entity>, unsigned long long)
{
    return true;
}

bool ModelAdapter::AcceptsMove(std::shared_ptr<view::Entity>, const math::Vec3&)
{
    return true;
}

bool ModelAdapter::IsLocked(std::shared_ptr<Node>)
{
    // Nodes count as unlocked here, and SetLock below keeps no state to match.
    return false;
}

void ModelAdapter::SetLock(std::shared_ptr<Node>, bool)
{
}

std::string ModelAdapter::BaseName(const std::shared_ptr<Node>&)
{
    // GetUniqueName appends a number to this text, so a node without a more specific base name
    // would be called "unspecified item name 1".
    return "unspecified item name";
}

// ---------------------------------------------------------------------------------------
// Selection, associations and adorners
// ---------------------------------------------------------------------------------------

std::shared_ptr<view::Entity> ModelAdapter::FirstEntity(unsigned long long id) const
{
    return m_associations.FirstEntity(id);
}

std::shared_ptr<Node> ModelAdapter::FirstNode(unsigned long long id) const
{
    return m_associations.FirstNode(id);
}

void ModelAdapter::onItemsSelected(const std::list<unsigned long long>& ids)
{
    std::vector<std::shared_ptr<view::Entity>> entities;
    for (const unsigned long long id : ids) {
        if (std::shared_ptr<view::Entity> entity = FirstEntity(id))
            entities.push_back(entity);
    }
    // The change came from the list, which already shows it, so the list is not updated in return.
    // Ids without an entity were dropped above.
    ChangeEntitySelection(true, entities, false, false);
}

void ModelAdapter::ChangeEntitySelection(bool clearFirst, const std::vector<std::shared_ptr<view::Entity>>& entities,
                                         bool updateList, bool interactive)
{
    const std::vector<unsigned long long> before = SelectedIds();
    // The new selection is worked out before anything is touched. The given entities are toggled:
    // with 1 and 2 selected and clearFirst false, the entities 2 and 3 give 1 and 3. With
    // clearFirst true the toggling starts from an empty selection.
    std::vector<unsigned long long> after = clearFirst ? std::vector<unsigned long long>() : before;
    for (const auto& entity : entities) {
        if (!entity)
            continue;
        const auto it = std::find(after.begin(), after.end(), entity->id());
        if (it != after.end())
            after.erase(it);
        else
            after.push_back(entity->id());
    }
    // Selecting the same set again ends here, whatever its order, so adorners, list and panel are
    // left alone. Sorting is needed for the comparison, as the two lists may hold the ids in
    // different orders.
    if (after.size() == before.size()) {
        std::vector<unsigned long long> sortedBefore = before;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(after.begin(), after.end());
        if (after == sortedBefore)
            return;
    }
    // The veto comes before the first change, so a refused selection leaves everything as it was.
    if (!IsSelectionChangeAllowed(before, after, interactive))
        return;
    // An edit still open in the property panel belongs to the entity it was typed for:
    // it is committed while that entity is still the selection.
    if (m_entityList)
        m_entityList->commitPanelEdit();

    if (clearFirst) {
        for (const unsigned long long id : before) {
            const std::shared_ptr<view::Entity> entity = FirstEntity(id);
            if (!entity)
                continue;
            // This clears by toggling, so it must run before the given entities are handled. An
            // entity that is in both the old selection and the new one is switched off here and on
            // again below.
            const bool selected = entity->selected();
            SetAdorner(entity, !selected, AdornerReason::Selection);
            m_selection.selectEntity(entity->id(), !selected);
        }
    }

    // An empty vector also clears the list. A vector with one null entry takes the other branch,
    // where the list is updated just when updateList is set; the rubber band uses that form.
    if (entities.empty()) {
        if (m_entityList && !m_entityList->selectedItems().isEmpty())
            m_entityList->setSelectedEntities({});
    } else {
        for (const auto& entity : entities) {
            if (!entity)
                continue;
            const bool selected = entity->selected();
            SetAdorner(entity, !selected, AdornerReason::Selection);
            m_selection.selectEntity(entity->id(), !selected);
        }
        // From here on the selection is read back from m_selection, so the list and the panel show
        // what was really applied.
        const std::vector<unsigned long long> now = SelectedIds();
        std::shared_ptr<view::Entity> single;
        if (now.size() == 1)
            single = FirstEntity(now.front());
        if (updateList && m_entityList) {
            std::list<unsigned long long> nodeIds;
            for (const unsigned long long id : now) {
                // The list knows items by node id, while the selection holds entity ids, so each
                // id is translated through the associations. An entity without a node is left out
                // of the list.
                if (const std::shared_ptr<Node> node = FirstNode(id))
                    nodeIds.push_back(node->id());
            }
            m_entityList->setSelectedEntities(nodeIds);
        }
        // Repeating this for the whole selection does not double anything, because AddAdorner
        // returns when an adorner with the same owner, view and purpose exists.
        for (const unsigned long long id : now) {
            if (const std::shared_ptr<view::Entity> entity = FirstEntity(id))
                SetAdorner(entity, true, AdornerReason::Selection);
        }
        // The panel is filled for a single item; with several selected its content is not replaced
        // here.
        if (now.size() == 1)
            FillPanelFromEntity(single);
    }
    SelectionChanged(before, after);
}

bool ModelAdapter::ToggleSelected(std::shared_ptr<view::Entity> entity)
{
    if (!entity)
        return false;
    // The return value is the state before the toggle, so true means the entity has just been
    // deselected. Unlike ChangeEntitySelection, this tells neither the list nor SelectionChanged.
    const bool selected = entity->selected();
    SetAdorner(entity, !selected, AdornerReason::Selection);
    m_selection.selectEntity(entity->id(), !selected);
    return selected;
}

void ModelAdapter::SelectAll()
{
    if (!m_planView)
        return;
    std::vector<std::shared_ptr<view::Entity>> entities;
    // The plan view's draw list decides what can be taken, and IsSelectable filters it. The old
    // selection is cleared first, so items already selected are not toggled off.
    for (const auto& entity : m_planView->drawList()) {
        if (entity && IsSelectable(entity))
            entities.push_back(entity);
    }
    ChangeEntitySelection(true, entities, true, false);
}

int ModelAdapter::GetNumberSelected() const
{
    return m_selection.countSelected();
}

void ModelAdapter::SetAdorner(const std::shared_ptr<view::Entity>& entity, bool selected, AdornerReason reason)
{
    if (!entity)
        return;
    // The flag and the adorners of both views change together. ChangeEntitySelection derives its
    // toggling from this flag, so setting it elsewhere without the adorners would let the two
    // drift apart.
    entity->setSelected(selected);
    if (selected) {
        AddAdorner(m_planView, entity, reason);
        AddAdorner(m_sideView, entity, reason);
    } else {
        RemoveAdorners(m_planView, entity, reason);
        RemoveAdorners(m_sideView, entity, reason);
    }
}

void ModelAdapter::AddAdorner(view::VenueView3D* view, std::shared_ptr<view::Entity> entity, AdornerReason reason)
{
    if (view == nullptr || !entity) {
        LogError("Null view or entity in AddAdorner");
        return;
    }
    // An entity keeps one adorner per purpose and view: a selected entity that is
    // selected again keeps the adorner it has.
    if (reason != AdornerReason::None) {
        // Owner, view and purpose all have to match. The adorner that a quad gets in the side view
        // when it is added therefore does not stand in for its selection adorner.
        for (const auto& existing : m_associations.adorners()) {
            if (existing && existing->owner() == entity && view->hasEntity(existing) &&
                GetAdornerPurpose(existing) == reason)
                return;
        }
    }
    const std::shared_ptr<view::Entity> created =
        GetAdornerForEntity(view->viewport(), entity, kAdornerSize, view == m_sideView, reason);
    const auto adorner = std::dynamic_pointer_cast<view::AdornerEntity>(created);
    if (!adorner) {
        LogError("Could not allocate adorner");
        return;
    }
    view->addEntity(adorner);
    const std::shared_ptr<Node> node = FirstNode(entity->id());
    // Membership in m_associations is what makes the adorner reachable for hit tests, theme
    // changes and RemoveAdorners. An adorner that was merely added to the view would stay there
    // when the entity is deselected.
    m_associations.Associate(adorner, view);
    m_associations.Associate(adorner, entity);
    m_associations.Associate(entity, view);
    if (node) {
        m_associations.Associate(adorner, node);
        m_associations.Associate(node, view);
        m_associations.Associate(entity, node);
    }
}

void ModelAdapter::RemoveAdorners(view::VenueView3D* view, std::shared_ptr<view::Entity> entity, AdornerReason reason)
{
    if (view == nullptr || !entity) {
        LogError("Null view or entity in RemoveAdorners");
        return;
    }
    // The adorners are collected first and dropped from the associations afterwards, because
    // removing them inside the loop would change the set being walked.
    std::vector<std::shared_ptr<view::AdornerEntity>> removed;
    for (const auto& adorner : m_associations.adorners()) {
        if (!adorner || adorner->owner() != entity || !view->hasEntity(adorner))
            continue;
        // The reason Removed matches adorners of whatever purpose and is used when the entity
        // leaves the scene. Another reason takes its own kind away and leaves the rest, so
        // deselecting a quad keeps its added adorner.
        if (reason != AdornerReason::Removed && GetAdornerPurpose(adorner) != reason)
            continue;
        view->removeEntity(adorner);
        removed.push_back(adorner);
    }
    for (const auto& adorner : removed)
        m_associations.Remove(adorner);
}

std::list<std::shared_ptr<view::Entity>> ModelAdapter::GetEntities(
    const std::function<bool(std::shared_ptr<view::Entity>)>& filter) const
{
    // The result is a separate list of shared pointers, so a caller may change the associations
    // while walking it. The filter must not be an empty function.
    std::list<std::shared_ptr<view::Entity>> result;
    for (const auto& entity : m_associations.entities()) {
        if (entity && filter(entity))
            result.push_back(entity);
    }
    return result;
}

void ModelAdapter::RefreshEntityTheme(std::shared_ptr<view::Entity> entity)
{
    // Listener planes and selection boxes are the two kinds recoloured here; for other entities
    // the call does nothing.
    if (auto plane = std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(entity)) {
        plane->SetColor(m_lightTheme ? QColor("#777777") : QColor("#cccccc"));
    } else if (auto box = std::dynamic_pointer_cast<view::SelectionBoxEntity>(entity)) {
        box->setColor(m_lightTheme ? QColor(Qt::black) : QColor(Qt::white));
    }
}

void ModelAdapter::SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, const std::string& value)
{
    // With an overload for each value type, ProcessGenericValue can report a double, int, bool,
    // colour or text to the panel through the same call.
    SetPanelValue(node, field, QString::fromStdString(value));
}

void ModelAdapter::SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, const QString& value)
{
    // The panel row is addressed by node id and field name. Without a list control or a node the
    // update is dropped silently.
    if (m_entityList && node)
        m_entityList->updatePropertyValue(node->id(), FieldName(field), QVariant(value));
}

void ModelAdapter::SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, double value)
{
    if (m_entityList && node)
        m_entityList->updatePropertyValue(node->id(), FieldName(field), QVariant(value));
}

void ModelAdapter::SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, int value)
{
    if (m_entityList && node)
        m_entityList->updatePropertyValue(node->id(), FieldName(field), QVariant(value));
}

void ModelAdapter::SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool value)
{
    if (m_entityList && node)
        m_entityList->updatePropertyValue(node->id(), FieldName(field), QVariant(value));
}

void ModelAdapter::SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, const QColor& value)
{
    if (m_entityList && node)
        m_entityList->updatePropertyValue(node->id(), FieldName(field), QVariant(value));
}

// ---------------------------------------------------------------------------------------
// Node and entity life
// ---------------------------------------------------------------------------------------

ModelAdapter::GroupPos ModelAdapter::ReverseGroupPosition(GroupPos pos)
{
    // Undo runs a group backwards, so the ends swap. Deleting A, B and C uses First, Middle and
    // Last; undo brings C back first and A last, and A's reversed position is Last, so
    // entitiesChanged still fires once, at the end.
    switch (pos) {
    case GroupPos::First:
        return GroupPos::Last;
    case GroupPos::Last:
        return GroupPos::First;
    default:
        return pos;
    }
}

ModelAdapter::GroupPos ModelAdapter::PositionInGroup(std::size_t index, std::size_t count)
{
    // For three items the results are First, Middle and Last; a lone item is Single. Last and
    // Single are the positions that emit entitiesChanged, so a loop has to run through the indices
    // in ascending order for the signal to come at the end.
    if (count <= 1)
        return GroupPos::Single;
    if (index == 0)
        return GroupPos::First;
    if (index + 1 == count)
        return GroupPos::Last;
    return GroupPos::Middle;
}

void ModelAdapter::AddNode(std::shared_ptr<Node> node, bool record, bool addToTree, bool select, GroupPos pos)
{
    if (!node || !IsAddable(node))
        return;
    // Both functions call back with record false. They hold the node itself, so undo and redo work
    // on the same object with the same id. The recorded addition puts the node into the tree,
    // whatever addToTree says.
    if (record) {
        const QString text = QStringLiteral("Add %1").arg(QString::fromStdString(node->name()));
        CommandProcessor::Instance()->Execute(GenericFunctorCommand(
            text, [this, node, select, pos] { AddNode(node, false, true, select, pos); },
            [this, node, pos] { RemoveNodeFromScene(node, false, true, true, ReverseGroupPosition(pos)); }));
        return;
    }
    // A node that already has an entity is refused, so that one item does not get two entities,
    // two list rows and two places in the tree.
    if (FirstEntity(node->id())) {
        LogWarning(QStringLiteral("Node double added"));
        return;
    }
    // The list row has to exist before the selection below, which asks the list to select this
    // node.
    AddNodeToControl(node);

    const std::shared_ptr<Node> root = venueRoot();
    // Without a root the node is still shown, but it is not part of the venue tree; the error in
    // the log is the trace of that.
    if (!root) {
        LogError("Missing add root node in venue in VenueTabAdapter");
    } else if (addToTree) {
        root->AddChild(node);
        // The signal follows the insertion, so listeners that walk the tree find the new node. In
        // a group it waits for the last item.
        if (pos == GroupPos::Last || pos == GroupPos::Single)
            emit entitiesChanged();
    }

    const std::shared_ptr<view::Entity> entity = CreateEntityFromNode(node);
    // A node for which no entity is created stays in the list and in the tree, without a picture
    // in the views and without an entry in the selection.
    if (entity) {
        const bool isQuad = std::dynamic_pointer_cast<view::QuadEntity>(entity) != nullptr;
        for (const auto& view : m_views) {
            if (!view)
                continue;
            view->addEntity(entity);
            m_associations.Associate(entity, node);
            m_associations.Associate(entity, view.data());
            m_associations.Associate(node, view.data());
            // A quad is marked in the side view from the start, selected or not. Its purpose
            // differs from a selection adorner, so deselecting the quad does not take it away.
            if (isQuad && view == m_sideView)
                AddAdorner(m_sideView, entity, AdornerReason::Added);
        }
        // The sound adapter hears of nodes that enter the tree. When a venue is loaded the nodes
        // are in the tree already, and no message is sent for them here.
        if (m_splAdapter != nullptr && addToTree)
            m_splAdapter->VenueChanged(VenueNodeAdded, node);
        // The entity is entered in the selection model before it can be selected below.
        m_selection.addEntity(entity->id());
        if (IsSelectable(entity) && select)
            ChangeEntitySelection(true, {entity}, true, false);
    }
    // A node that is not physical becomes null in the cast, which ItemPlacement ignores. For
    // others this records the position, so the next new item does not land on it.
    if (m_itemPlacement)
        m_itemPlacement->Add(std::dynamic_pointer_cast<PhysicalNode>(node));
}

void ModelAdapter::RemoveNodeFromScene(std::shared_ptr<Node> node, bool record, bool forceUnlock,
                                       bool removeFromTree, GroupPos pos)
{
    if (!node)
        return;
    // The lock state is read before the forced unlock, because undo has to restore it. Whether the
    // node may be edited is asked afterwards, so a forced removal is not stopped by the lock it
    // has just taken off.
    const bool wasLocked = IsLocked(node);
    if (forceUnlock)
        SetLock(node, false);
    const bool editable = IsEditable(node, PropertyFieldId::None);
    if (record && editable) {
        const QString text = QStringLiteral("Delete %1").arg(QString::fromStdString(node->name()));
        const bool relock = forceUnlock && wasLocked;
        // Redo unlocks again what the undo locked again.
        CommandProcessor::Instance()->Execute(GenericFunctorCommand(
            text, [this, node, forceUnlock, pos] { RemoveNodeFromScene(node, false, forceUnlock, true, pos); },
            [this, node, pos, relock] {
                if (relock)
                    SetLock(node, true);
                // Undo puts the node back into the tree and selects it, with the group position
                // reversed because undo runs backwards.
                AddNode(node, false, true, true, ReverseGroupPosition(pos));
            }));
        return;
    }
    // A node that may not be edited stays completely: tree, list and views are untouched, for
    // recorded and unrecorded calls alike.
    if (!editable)
        return;

    if (removeFromTree) {
        const std::shared_ptr<Node> root = venueRoot();
        if (!root) {
            LogError("Missing remove root node in venue in VenueTabAdapter");
        } else {
            // The tree changes first, then the sound adapter and the listeners are told, so both
            // find the node gone.
            root->RemoveDescendantById(node->id());
            if (m_splAdapter != nullptr)
                m_splAdapter->VenueChanged(VenueNodeRemoved, node);
            if (pos == GroupPos::Last || pos == GroupPos::Single)
                emit entitiesChanged();
        }
    }

    // An item removed while selected takes the whole selection with it, in the list as
    // in the views; the removal of another item leaves the selection as it is.
    const std::shared_ptr<view::Entity> entity = FirstEntity(node->id());
    bool known = false;
    bool selected = false;
    // The selection state has to be read while the entity is still known, since the entry is
    // removed further down.
    if (entity)
        m_selection.getEntityState(entity->id(), known, selected);
    if (m_entityList && m_entityList->findRowIndex(node->id()) >= 0) {
        if (selected)
            m_entityList->clearSelected();
        m_entityList->removeEntity(node->id());
    }

    // The list row and the tree entry are gone by now. What follows concerns the picture in the
    // views, which this node does not have.
    if (!entity) {
        LogWarning(QStringLiteral("Removing nonexistent node") + QString::fromStdString(node->name()));
        return;
    }
    for (const auto& view : m_views) {
        if (!view)
            continue;
        // The reason Removed takes adorners of every purpose, including the one a quad received
        // when it was added.
        RemoveAdorners(view, entity, AdornerReason::Removed);
        view->removeEntity(entity);
    }
    m_selection.removeEntity(entity->id());
    // Once these links are gone, FirstEntity finds nothing for the node's id. AddNode depends on
    // that when an undo brings the same node back; otherwise it would refuse it as added twice.
    m_associations.Remove(entity);
    m_associations.Remove(node);
    if (m_itemPlacement)
        m_itemPlacement->Remove(std::dynamic_pointer_cast<PhysicalNode>(node));
}

void ModelAdapter::RemoveSelected(bool record)
{
    // Only the nodes that can go take places in the group, so that entitiesChanged
    // follows the last removal that really happens (a locked item stays).
    std::vector<std::shared_ptr<Node>> nodes;
    // The nodes are gathered before the first removal, because removing a selected node changes
    // the selection.
    for (const unsigned long long id : SelectedIds()) {
        const std::shared_ptr<Node> node = FirstNode(id);
        if (node && IsEditable(node, PropertyFieldId::None))
            nodes.push_back(node);
    }
    if (nodes.empty())
        return;
    // The group opens after the empty check, so pressing the key with nothing to delete leaves no
    // empty step in the undo history. It closes at the end of the scope, after the last removal.
    ScopedUndoGroup group(tr("Delete"));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        RemoveNodeFromScene(nodes[i], record, false, true, PositionInGroup(i, nodes.size()));
}

void ModelAdapter::AddDefaultEntity(bool record)
{
    const std::shared_ptr<Node> node = GetDefaultNode();
    if (!node)
        return;
    // The node is placed before it is added, so its entity is created at the final position and
    // the undo step consists of the addition alone. The box is updated first, as the placement
    // searches inside the currently visible area.
    if (m_itemPlacement && m_planView) {
        m_planView->viewport().UpdateBoundingBox();
        const math::BBox box = m_planView->viewport().boundingBox();
        m_itemPlacement->Place(std::dynamic_pointer_cast<PhysicalNode>(node), IsMetric(), box,
                               ItemPlacement::Operation::NewItem, false);
    }
    AddNode(node, record, true, true, GroupPos::Single);
}

void ModelAdapter::LoadVenue()
{
    // The earlier value is put back at the end, so a call made during another load does not end
    // the loading state too early.
    const bool wasLoading = m_loading;
    m_loading = true;
    if (m_toolbarUpdater != nullptr)
        m_toolbarUpdater->updateBoundPropertyValue(FieldName(PropertyFieldId::Toolbar_LinkViews),
                                                   QVariant(m_zoomPaired));
    Clean(false);
    const std::shared_ptr<Node> root = venueRoot();
    if (!root) {
        LogError("Missing root node in load venue");
    } else {
        // The walk takes a copy of the node list first: adding must not disturb it.
        std::vector<std::shared_ptr<Node>> nodes;
        for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
            nodes.push_back(*it);
        // The nodes are in the tree already, so they are neither inserted again nor recorded nor
        // selected. IsAddable decides inside AddNode which of them are shown.
        for (const auto& node : nodes)
            AddNode(node, false, false, false, GroupPos::Single);
    }
    m_loading = wasLoading;
}

// Each tab shows the other tab's items read-only, and both tabs are cleaned when a
// project is replaced. Only this tab's own items (the kind it can paste) therefore leave
// the venue tree here; the other tab's items only leave this tab's display, so that
// cleaning one tab after the other has loaded a new project never deletes that
// project's items. entitiesChanged fires at most once, after the last own item.
void ModelAdapter::Clean(bool clean)
{
    // This is a copy, because removing a node also removes it from the set in the associations.
    const std::vector<std::shared_ptr<Node>> nodes(m_associations.nodes().begin(), m_associations.nodes().end());
    std::vector<bool> own(nodes.size(), false);
    std::size_t ownCount = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A first pass counts the tab's own nodes, since PositionInGroup needs the total. For the
        // order own, other, own the count is 2 and the own nodes become First and Last, with the
        // other node taken as Middle between them.
        own[i] = IsPasteable(nodes[i]);
        if (own[i])
            ++ownCount;
    }
    std::size_t ownIndex = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (own[i]) {
            RemoveNodeFromScene(nodes[i], false, true, true, PositionInGroup(ownIndex, ownCount));
            ++ownIndex;
        } else {
            // With Middle and without removal from the tree, nodes of the other kind leave without
            // a signal.
            RemoveNodeFromScene(nodes[i], false, true, false, GroupPos::Middle);
        }
    }

    ProjectSettings* settings = projectSettings();
    // The camera is not stored here. Storing it would overwrite the saved translation with the
    // present camera position before UpdateCamera below has read it.
    if (m_planView)
        setPlanViewZoomLevel(settings->viewZoom(GetPlanViewSettingId()), false);
    // When the zoom is paired the side view has already followed the plan view inside
    // SetZoomLevel.
    if (!m_zoomPaired && m_sideView)
        setSideViewZoomLevel(settings->viewZoom(GetSideViewSettingId()), false);

    // The plan camera looks down from positive z with y upwards. The side camera below looks from
    // negative y with z upwards. Both have x to the right.
    UpdateCamera(clean, m_planView, math::Vec3(0.0, 0.0, 1.0), math::Vec3(), math::Vec3(0.0, 1.0, 0.0),
                 settings->viewCameraTranslation(GetPlanViewSettingId()));
    UpdateCamera(clean, m_sideView, math::Vec3(0.0, -1.0, 0.0), math::Vec3(), math::Vec3(0.0, 0.0, 1.0),
                 settings->viewCameraTranslation(GetSideViewSettingId()));

    m_associations.Clear();
    RegisterForSettings();
    // Used positions of the old content are forgotten, so the next new item starts from its
    // default offset.
    if (m_itemPlacement)
        m_itemPlacement->clear();
}

// ---------------------------------------------------------------------------------------
// Zoom, pan, cameras and grid labels
// ---------------------------------------------------------------------------------------

double ModelAdapter::ZoomLevelToPixelsPerMeter(double zoomLevel)
{
    // Written so that NaN fails the test as well; a level outside the range gives 50 pixels per
    // metre.
    if (!(zoomLevel >= 1.0 && zoomLevel <= 100.0))
        return 50.0;
    // The scale is interpolated on a logarithmic axis, so each level changes it by the same factor
    // of about 1.08. Level 100 gives 500 pixels per metre and level 1 gives 0.2. Halfway, at 50.5,
    // t is 0.5 and the result is the geometric mean, 10.
    const double t = (100.0 - zoomLevel) / 99.0;
    return std::exp(t * std::log(0.2) + (1.0 - t) * std::log(500.0));
}

void ModelAdapter::setViewZoomLevel(double zoomLevel, view::VenueView3D* view)
{
    const double ppm = ZoomLevelToPixelsPerMeter(zoomLevel);
    if (view == nullptr)
        return;
    view->viewport().setPixelsPerMeter(ppm);
    // The grid is laid out for the visible area, which changes with the scale.
    if (view->grid())
        view->grid()->Refresh(view->viewport());
}

void ModelAdapter::setPlanViewZoomLevel(double zoomLevel, bool storeCamera)
{
    SetZoomLevel(true, zoomLevel, storeCamera);
}

void ModelAdapter::setSideViewZoomLevel(double zoomLevel, bool storeCamera)
{
    SetZoomLevel(false, zoomLevel, storeCamera);
}

void ModelAdapter::SetZoomLevel(bool plan, double zoomLevel, bool storeCamera)
{
    // Levels outside 1 to 100 and NaN are ignored rather than clamped, so callers that want to
    // stop at a limit clamp beforehand.
    if (!(zoomLevel >= 1.0 && zoomLevel <= 100.0))
        return;
    double& stored = plan ? m_planZoomLevel : m_sideZoomLevel;
    // This test also ends the recursion of paired views: the plan view sets the side view, the
    // side view calls back with the same level, and that call returns here.
    if (zoomLevel == stored)
        return;
    // The level is stored before the other view is called, because the recursion relies on finding
    // it.
    stored = zoomLevel;
    view::VenueView3D* view = plan ? m_planView.data() : m_sideView.data();
    setViewZoomLevel(zoomLevel, view);
    // The view keeps the exact level while the settings and the toolbar slider get the whole part:
    // 42.7 is shown as 42 and is 42 after the project is loaded again.
    const int whole = static_cast<int>(zoomLevel);
    projectSettings()->setViewZoom(plan ? GetPlanViewSettingId() : GetSideViewSettingId(), whole);
    updateBoundProperty(FieldName(plan ? PropertyFieldId::Toolbar_SliderPlan : PropertyFieldId::Toolbar_SliderSide),
                        QVariant(whole));
    if (storeCamera && view != nullptr)
        StoreViewCameraSettings(view->id());
    // The other view takes over the exact level, not the truncated one.
    if (m_zoomPaired)
        SetZoomLevel(!plan, zoomLevel, storeCamera);
}

void ModelAdapter::setViewZoomSlider(double zoomLevel, unsigned long long viewId)
{
    // With paired views the second call finds the level already set and returns.
    if (viewId == kAllViews) {
        setPlanViewZoomLevel(zoomLevel, true);
        setSideViewZoomLevel(zoomLevel, true);
        return;
    }
    if (m_planView && m_planView->id() == viewId)
        setPlanViewZoomLevel(zoomLevel, true);
    else if (m_sideView && m_sideView->id() == viewId)
        setSideViewZoomLevel(zoomLevel, true);
}

void ModelAdapter::ZoomAtPoint(double zoomLevel, unsigned long long viewId, const QPointF& position)
{
    if (!m_planView || !m_sideView)
        return;
    const bool plan = m_planView->id() == viewId;
    if (!plan && m_sideView->id() != viewId)
        return;
    view::VenueView3D* view = plan ? m_planView.data() : m_sideView.data();
    view::VenueView3D* other = plan ? m_sideView.data() : m_planView.data();
    const int x = static_cast<int>(position.x());
    const int y = static_cast<int>(position.y());

    // The world point under the cursor is noted before the zoom changes. If it had x 10 and the
    // same pixel shows x 8 afterwards, the camera moves by 2 and the point is back under the
    // cursor.
    const math::Vec3 w0 = view->viewport().ScreenCoordToRay(x, y).Origin();
    // The other view is held at the same column, halfway up, so that paired views keep the same
    // horizontal position under the cursor. This point too has to be read before the zoom.
    const int mid = other->height() / 2;
    const math::Vec3 o0 = other->viewport().ScreenCoordToRay(x, mid).Origin();
    SetZoomLevel(plan, zoomLevel, true);
    const math::Vec3 w1 = view->viewport().ScreenCoordToRay(x, y).Origin();
    view->viewport().MoveCamera(w0 - w1);
    // SetZoomLevel stored the camera before this correction, so it is stored again at its final
    // position.
    StoreViewCameraSettings(view->id());
    // An unpaired view has kept its scale and needs no correction.
    if (m_zoomPaired) {
        const math::Vec3 o1 = other->viewport().ScreenCoordToRay(x, mid).Origin();
        other->viewport().MoveCamera(o0 - o1);
        StoreViewCameraSettings(other->id());
    }
}

math::BBox ModelAdapter::GetEntitiesBoundingBox(bool zoomableOnly)
{
    std::vector<std::shared_ptr<view::Entity>> all(m_associations.entities().begin(),
                                                   m_associations.entities().end());
    all.insert(all.end(), m_associations.adorners().begin(), m_associations.adorners().end());
    bool found = false;
    math::BBox result;
    for (const auto& entity : all) {
        if (!entity)
            continue;
        if (zoomableOnly && !IsZoomable(entity))
            continue;
        const math::BBox box = entity->boundingBox();
        if (IsAllZero(box))
            continue;
        // The first real box is taken as it is. Uniting it with the initial value of result would
        // let that value's corners count as content.
        if (!found) {
            result = box;
            found = true;
        } else {
            result = result.Union(box);
        }
    }
    return result;
}

void ModelAdapter::ZoomToFitContents()
{
    if (!m_planView || !m_sideView || !m_planView->grid() || !m_sideView->grid())
        return;
    const math::BBox box = GetEntitiesBoundingBox(true);
    // Without content to fit, both views go to level 60 centred on the origin, which also avoids a
    // scale computed from an empty extent.
    if (IsDegenerate(box)) {
        setPlanViewZoomLevel(60.0, true);
        setSideViewZoomLevel(60.0, true);
        PanToCenter(m_planView, math::Vec3());
        PanToCenter(m_sideView, math::Vec3());
        return;
    }
    const view::GridEntity& planGrid = *m_planView->grid();
    const view::GridEntity& sideGrid = *m_sideView->grid();
    // What counts is the drawing area inside the grid's margins. The result can be zero or
    // negative for a collapsed view, which the conditions below allow for.
    const double W = m_planView->width() - planGrid.leftMargin() - planGrid.rightMargin();
    const double H = m_planView->height() - planGrid.topMargin() - planGrid.bottomMargin();
    const double S = m_sideView->height() - sideGrid.topMargin() - sideGrid.bottomMargin();
    const math::Vec3 size = box.Size();
    // Each ratio is the scale at which that axis just fits: 800 pixels for 40 m give 20 pixels per
    // metre. Extents below 1 m are treated as 1 m, so a tiny item is not enlarged without bound.
    const double fx = W / std::max(1.0, size.x);
    const double fy = H / std::max(1.0, size.y);
    const double fz = S / std::max(1.0, size.z);
    // A view squeezed to a tenth of the other's height or less has no say, or it would force both
    // views to a tiny scale. With H at 40 and S at 600 the ratio is 0.067, so y is ignored and z
    // decides together with x.
    const bool useY = fy > 0.0 && (S <= 0.0 || H / S > 0.1);
    const bool useZ = fz > 0.0 && (H <= 0.0 || S / H > 0.1);
    double level = 60.0;
    if (fx > 0.0 && (useY || useZ)) {
        // The smallest of the ratios is the largest scale at which the axes in use all fit.
        double ppm = fx;
        if (useY)
            ppm = std::min(ppm, fy);
        if (useZ)
            ppm = std::min(ppm, fz);
        // This reverses ZoomLevelToPixelsPerMeter, one level lower so that a little room is left.
        // For 10 pixels per metre t is 0.5 and the level 49.5, where 50.5 would match exactly. At
        // the far end 99 minus 99 gives 0, which is raised to 1.
        const double t =
            std::clamp((std::log(ppm) - std::log(500.0)) / (std::log(0.2) - std::log(500.0)), 0.0, 1.0);
        level = std::max(1.0, 99.0 - 99.0 * t);
    }
    setPlanViewZoomLevel(level, true);
    setSideViewZoomLevel(level, true);
    const math::Vec3 centre = box.Center();
    // Centring follows the zoom, because the visible area it measures depends on the new scale.
    PanToCenter(m_planView, centre);
    PanToCenter(m_sideView, centre);
}

double ModelAdapter::GetPanDelta(double viewLow, double viewHigh, double targetLow, double targetHigh, double ppm)
{
    // A target smaller than the view is brought in completely, with 10 pixels to spare. With the
    // view at 0 to 10, the target at 9 to 12 and 10 pixels per metre, the shift is 2 plus 1, so
    // the view ends at 13.
    if (viewHigh - viewLow > targetHigh - targetLow) {
        if (targetLow < viewLow)
            return targetLow - viewLow - 10.0 / ppm;
        if (targetHigh > viewHigh)
            return targetHigh - viewHigh + 10.0 / ppm;
        return 0.0;
    }
    // A target that does not fit is left alone while part of it is visible. Once out of sight, its
    // near edge goes to the middle of the view: for the view 0 to 10 and a target from 12 to 30
    // the shift is 5 plus 2, and the new centre is 12.
    if (viewHigh < targetLow)
        return (viewHigh - viewLow) / 2.0 + (targetLow - viewHigh);
    if (viewLow > targetHigh)
        return -(viewHigh - viewLow) / 2.0 + (targetHigh - viewLow);
    return 0.0;
}

void ModelAdapter::PanToShow(view::VenueView3D* view, const math::BBox& box)
{
    if (view == nullptr || !view->grid())
        return;
    // The lower limit keeps the divisions below from blowing up at a scale of zero. The margin is
    // 15 pixels expressed in metres, so it looks the same at each zoom level.
    const double ppm = std::max(view->viewport().pixelsPerMeter(), view::Viewport::kMinPixelsPerMeter);
    const math::Vec3 margin(15.0 / ppm, 15.0 / ppm, 15.0 / ppm);
    // The grid covers the visible area as of its last layout; lay it out for the
    // present camera first, so that two pans in a row do not both count.
    view->grid()->Refresh(view->viewport());
    const math::Vec3 low = box.Min() - margin;
    const math::Vec3 high = box.Max() + margin;
    const math::BBox visible = view->grid()->boundingBox();
    bool inside = true;
    for (std::size_t a = 0; a < 3; ++a) {
        if (low[a] < visible.Min()[a] || high[a] > visible.Max()[a])
            inside = false;
    }
    // Nothing moves while the box and its margin are inside the visible area on all three axes, so
    // small edits do not make the view jump.
    if (inside)
        return;
    math::Vec3 shift;
    for (std::size_t a = 0; a < 3; ++a)
        shift[a] = GetPanDelta(visible.Min()[a], visible.Max()[a], low[a], high[a], ppm);
    // The plan view is moved on the ground and not in height. The side view is moved in height
    // alone, so its horizontal position stays.
    if (view == m_planView) {
        shift.z = 0.0;
    } else {
        shift.x = 0.0;
        shift.y = 0.0;
    }
    // The new camera position is not stored here; the drag and nudge code that calls this stores
    // it afterwards.
    view->viewport().MoveCamera(shift);
}

void ModelAdapter::PanToCenter(view::VenueView3D* view, const math::Vec3& centre)
{
    if (view == nullptr || !view->grid())
        return;
    view::Viewport& viewport = view->viewport();
    // The viewport's box and the grid are brought up to date first, since the offset is measured
    // from the grid's centre and an outdated one would move the camera by a wrong amount.
    viewport.UpdateBoundingBox();
    view->grid()->Refresh(viewport);
    // The sum of the two axes serves as a mask. In the plan view it is (1, 1, 0), so the height
    // difference drops out; with x to the right and z up it is (1, 0, 1), and y is left alone.
    const math::Vec3 axes = viewport.camera().worldRight() + viewport.camera().worldUp();
    const math::Vec3 offset = centre - view->grid()->boundingBox().Center();
    viewport.MoveCamera(math::Vec3(offset.x * axes.x, offset.y * axes.y, offset.z * axes.z));
    StoreViewCameraSettings(view->id());
}

math::Vec3 ModelAdapter::GetWorldFromWindowPos(view::VenueView3D* view, const QPointF& position)
{
    if (view == nullptr)
        return math::Vec3();
    return view->viewport()
        .ScreenCoordToRay(static_cast<int>(position.x()), static_cast<int>(position.y()))
        .Origin();
}

void ModelAdapter::AdjustPanForZoomAtPoint(view::VenueView3D* view, const QPointF& position,
                                           const math::Vec3& worldPoint)
{
    if (view == nullptr)
        return;
    // The world point has to be read before the zoom changes; the difference to what lies under
    // the same pixel now is the shift that brings it back.
    view->viewport().MoveCamera(worldPoint - GetWorldFromWindowPos(view, position));
    StoreViewCameraSettings(view->id());
}

void ModelAdapter::StoreViewCameraSettings(unsigned long long viewId)
{
    view::VenueView3D* view = nullptr;
    ProjectSettings::View settingId = ProjectSettings::VenuePlanView;
    if (m_planView && m_planView->id() == viewId) {
        view = m_planView;
        settingId = GetPlanViewSettingId();
    } else if (m_sideView && m_sideView->id() == viewId) {
        view = m_sideView;
        settingId = GetSideViewSettingId();
    } else {
        return;
    }
    const math::Vec3& anchor = view->viewport().anchor();
    // The position is stored while the anchor is -1 on all three axes. With another anchor the
    // translation saved in the project stays as it was.
    if (math::IsEqual(anchor.x, -1.0) && math::IsEqual(anchor.y, -1.0) && math::IsEqual(anchor.z, -1.0))
        projectSettings()->setViewCameraTranslation(settingId, view->viewport().camera().position());
}

void ModelAdapter::UpdateCamera(bool clean, view::VenueView3D* view, const math::Vec3& direction,
                                const math::Vec3& centre, const math::Vec3& up, const math::Vec3& translation)
{
    if (view == nullptr)
        return;
    view::Viewport& viewport = view->viewport();
    // The eye is set 5000 m out along the given direction. This fixes the orientation, which a
    // stored translation applied below does not change.
    viewport.camera().lookAt(direction * 5000.0, centre, up);
    // A translation of exactly zero means that the project has none stored for this view.
    const bool hasTranslation = !(translation.x == 0.0 && translation.y == 0.0 && translation.z == 0.0);
    if (hasTranslation) {
        viewport.camera().setPosition(translation);
        viewport.UpdateScaling();
    }
    // With clean false a stored position is kept. Otherwise the view goes to its initial place,
    // even if a translation was applied a moment ago, and that state is offered for storing.
    if (!clean && hasTranslation) {
        viewport.clearAnchor();
        ComputeGridLabels(view);
        return;
    }
    viewport.setInitialCameraPosition(math::Vec3(), math::Vec3(0.15, 0.5, 0.2));
    StoreViewCameraSettings(view->id());
    ComputeGridLabels(view);
}

void ModelAdapter::SetInitialCameraPos(view::VenueView3D* view)
{
    if (view == nullptr)
        return;
    view->viewport().setInitialCameraPosition(math::Vec3(), math::Vec3(0.15, 0.5, 0.2));
    StoreViewCameraSettings(view->id());
}

void ModelAdapter::ComputeGridLabels(view::VenueView3D* view)
{
    if (view == nullptr)
        return;
    const std::string plan = tr("PLAN VIEW").toStdString();
    // The plan view's labels do not depend on its camera or on the selection.
    if (view == m_planView) {
        view->SetGridLabels(tr("X").toStdString(), tr("Y").toStdString(), plan);
        return;
    }
    const view::Camera& camera = view->viewport().camera();
    const std::string h = AxisName(camera.worldRight());
    const std::string v = AxisName(camera.worldUp());
    // The count decides the caption: with exactly one item selected the side view is named after
    // it, with none or several it has its general title.
    const int selected = GetNumberSelected();
    if (h == "X" && v == "Y") {
        view->SetGridLabels(tr("X").toStdString(), tr("Y").toStdString(), plan);
    } else if (h == "X" && v == "Z" && selected != 1) {
        view->SetGridLabels(tr("X").toStdString(), tr("Z").toStdString(), tr("SIDE VIEW").toStdString());
    } else if (selected == 1) {
        // An item called Main gives "SPEAKER SIDE VIEW - Main". A camera that fits no standard
        // view while the selection is not a single item leaves the labels as they are.
        QString caption = tr("SPEAKER SIDE VIEW");
        const std::vector<unsigned long long> ids = SelectedIds();
        if (const std::shared_ptr<view::Entity> entity = FirstEntity(ids.front()))
            caption = QStringLiteral("%1 - %2").arg(caption, QString::fromStdString(entity->name()));
        view->SetGridLabels(tr(h.c_str()).toStdString(), tr(v.c_str()).toStdString(), caption.toStdString());
    }
}

// ---------------------------------------------------------------------------------------
// Mouse gestures, hit testing and nudging
// ---------------------------------------------------------------------------------------

void ModelAdapter::ProcessMouseAction(const view::MouseAction& action)
{
    const int type = static_cast<int>(action.type);
    // Actions of an unknown type are dropped before they can change which view the keyboard acts
    // on.
    if (type < 1 || type > 12)
        return;
    // The view touched last becomes the target of the zoom and arrow keys.
    SetLastUsedView(action.viewId);
    switch (action.type) {
    case view::EntityPress:
        ProcessEntityClick(action);
        break;
    case view::AdornerPress:
        ProcessAdornerEditStart(action);
        break;
    case view::AdornerDrag:
    case view::EntityDrag:
    case view::RubberBandDrag:
        // Whichever gesture was started, its open edit knows what to do with the step, so the
        // three kinds of drag share one call. The releases below share theirs in the same way.
        UpdateIncrementalEdit(action);
        break;
    case view::AdornerRelease:
    case view::EntityRelease:
    case view::RubberBandRelease:
        StopIncrementalEdit(action);
        break;
    case view::PanPress:
        break;
    case view::PanDrag:
        ProcessPanDragMouseAction(action);
        break;
    case view::PanRelease:
        // A pan is stored when the button is released, not at each step of the drag.
        StoreViewCameraSettings(action.viewId);
        break;
    case view::RubberBandPress:
        ProcessSelectionStart(action);
        break;
    default:
        break;
    }
}

void ModelAdapter::ProcessEntityClick(const view::MouseAction& action)
{
    const std::shared_ptr<view::Entity> hit = action.entity;
    if (!hit || !IsSelectable(hit))
        return;
    // With Ctrl the entity is toggled and no drag begins.
    if (action.controlDown) {
        ChangeEntitySelection(false, {hit}, true, true);
        return;
    }
    const std::vector<unsigned long long> selected = SelectedIds();
    // Pressing on an item that is already selected leaves a selection of several intact, so that
    // the group can be dragged. If the mouse is then released without a move, the drag's commit
    // reduces the selection to the clicked item.
    if (selected.empty() || std::find(selected.begin(), selected.end(), hit->id()) == selected.end())
        ChangeEntitySelection(true, {hit}, true, true);
    // The drag starts after the selection has changed, because it takes the selected items as
    // those to be moved.
    if (!hit->locked())
        ProcessDragStartMouseAction(action);
}

void ModelAdapter::StartIncrementalEdit(const std::string& name, const view::MouseAction& action,
                                        std::function<void(bool, const view::MouseAction&)> commit,
                                        std::function<void(const view::MouseAction&)> modify)
{
    // An edit that never got its release is committed first, so its changes are recorded and not
    // lost when the new one replaces it.
    if (m_incrementalEdit && m_incrementalEdit->isInProgress())
        m_incrementalEdit->commit(action);
    auto edit = std::make_unique<IterativeUndoOperation>(std::move(commit), name);
    edit->setModifyFunction(modify);
    m_incrementalEdit = std::move(edit);
}

void ModelAdapter::UpdateIncrementalEdit(const view::MouseAction& action)
{
    // Steps that arrive without an open edit, for instance after a press on a locked item, are
    // ignored.
    if (m_incrementalEdit && m_incrementalEdit->isInProgress())
        m_incrementalEdit->modify(action);
}

void ModelAdapter::StopIncrementalEdit(const view::MouseAction& action)
{
    if (m_incrementalEdit && m_incrementalEdit->isInProgress())
        m_incrementalEdit->commit(action);
}

bool ModelAdapter::IsMovable(const std::shared_ptr<view::Entity>& entity) const
{
    return entity && entity->visible() && !entity->locked();
}

std::vector<unsigned long long> ModelAdapter::SelectedIds() const
{
    // A copy with converted ids, so callers may change the selection while they walk the result.
    const std::vector<std::uint64_t> ids = m_selection.getSetSelected();
    return std::vector<unsigned long long>(ids.begin(), ids.end());
}

std::vector<std::shared_ptr<view::Entity>> ModelAdapter::SelectedEntities() const
{
    std::vector<std::shared_ptr<view::Entity>> entities;
    for (const unsigned long long id : SelectedIds()) {
        if (const std::shared_ptr<view::Entity> entity = FirstEntity(id))
            entities.push_back(entity);
    }
    return entities;
}

void ModelAdapter::ProcessDragStartMouseAction(const view::MouseAction& action)
{
    const std::vector<unsigned long long> ids = SelectedIds();
    // Every movable item with the place it starts from: the rules may hold one back
    // while the others go on, so each is judged by how far it really went.
    std::vector<std::pair<std::shared_ptr<view::Entity>, math::Vec3>> held;
    for (const unsigned long long id : ids) {
        const std::shared_ptr<view::Entity> entity = FirstEntity(id);
        if (IsMovable(entity))
            held.emplace_back(entity, EntityWorldPosition(entity));
    }
    if (held.empty())
        return;
    // The first movable item speaks for the whole group: whether it may move horizontally or
    // vertically in this view decides for the others too.
    const std::shared_ptr<view::Entity> dragged = held.front().first;
    QPointer<view::VenueView3D> view = GetViewById(action.viewId);
    if (!view)
        return;
    const unsigned long long viewId = action.viewId;

    auto modify = [this, dragged, held, view, viewId](const view::MouseAction& step) {
        if (!view)
            return;
        const double ppm = std::max(view->viewport().pixelsPerMeter(), view::Viewport::kMinPixelsPerMeter);
        // Pixels become metres through the scale: 30 pixels at 10 pixels per metre are 3 m. Screen
        // y grows downwards, hence the minus sign in the vertical part.
        const double dx = IsHorizontallyMoveableInView(dragged, viewId) ? step.moveDelta.x() / ppm : 0.0;
        const double dy = IsVerticallyMoveableInView(dragged, viewId) ? -step.moveDelta.y() / ppm : 0.0;
        const view::Camera& camera = view->viewport().camera();
        const math::Vec3 move = camera.worldRight() * dx + camera.worldUp() * dy;
        for (const auto& item : held) {
            // Movability is asked again at each step, since an item can be locked or hidden while
            // the drag goes on.
            if (IsMovable(item.first))
                MoveEntity(item.first, move, false, false, GroupPos::Single);
        }
        UpdateViews();
    };

    auto commit = [this, held, view](bool modified, const view::MouseAction& end) {
        // A press and release without movement is a click: the entity under the mouse becomes the
        // whole selection.
        if (!modified) {
            if (end.entity && IsSelectable(end.entity))
                ChangeEntitySelection(true, {end.entity}, true, true);
            return;
        }
        // Each item goes back, unrecorded, by as much as it went; the items that went
        // somewhere and may go there take the places in the group.
        std::vector<std::pair<std::shared_ptr<view::Entity>, math::Vec3>> moved;
        for (const auto& [entity, start] : held) {
            if (!IsMovable(entity))
                continue;
            // The distance is measured from where the item stands and not summed from the steps,
            // because the rules may have held it back on some of them.
            const math::Vec3 total = EntityWorldPosition(entity) - start;
            if (total.LengthSquared() < math::kZeroFloor)
                continue;
            // Going back first makes the recorded move begin at the original place, so one undo
            // returns the item there and not to the last step of the drag. AcceptsMove is asked
            // afterwards, with the item at its start.
            MoveEntity(entity, -total, false, false, GroupPos::Middle);
            if (AcceptsMove(entity, total))
                moved.emplace_back(entity, total);
        }
        if (moved.empty())
            return;
        // The view may have been closed during the drag; PanToShow accepts null, and the moves are
        // recorded all the same.
        PanToShow(view, RecordMoves(moved));
        StoreViewCameraSettings(end.viewId);
    };

    StartIncrementalEdit("Drag selected", action, commit, modify);
}

void ModelAdapter::ProcessPanDragMouseAction(const view::MouseAction& action)
{
    view::VenueView3D* view = GetViewById(action.viewId);
    if (view == nullptr || !view->grid())
        return;
    view::Viewport& viewport = view->viewport();
    const double ppm = std::max(viewport.pixelsPerMeter(), view::Viewport::kMinPixelsPerMeter);
    const view::Camera& camera = viewport.camera();
    // The camera moves against the drag so that the content follows the cursor. Dragging 20 pixels
    // to the right at 10 pixels per metre moves it 2 m to the left.
    math::Vec3 move = camera.worldRight() * (-action.moveDelta.x() / ppm) +
                      camera.worldUp() * (action.moveDelta.y() / ppm);

    // The view keeps the origin within reach: the point of the segment from the new eye
    // along the view direction that is nearest the origin stays within 1200 m of it.
    const math::Vec3 p = camera.position() + move;
    const math::Vec3 f = camera.worldForward();
    // Ten times the eye's distance from the origin makes the segment long enough to contain the
    // nearest point when the camera looks towards the origin.
    const double length = 10.0 * p.Length();
    const math::Vec3 segment = f * length;
    const double segmentSquared = segment.LengthSquared();
    // If the eye is at the origin the segment has no length and t stays 0. Clamping does the same
    // for a camera looking away, where the eye itself is the nearest point.
    double t = 0.0;
    if (!math::IsZero(segmentSquared))
        t = std::clamp(-p.Dot(segment) / segmentSquared, 0.0, 1.0);
    const math::Vec3 c = p + segment * t;
    const double distance = c.Length();
    // The excess is taken out of the move. At a distance of 1500 m with a limit of 1200 m, the
    // factor is 0.2 and 300 m are subtracted along the line to the origin, so panning stops at the
    // limit.
    if (distance > kPanLimit)
        move = move - c * ((distance - kPanLimit) / distance);

    if (move.x == 0.0 && move.y == 0.0 && move.z == 0.0)
        return;
    viewport.MoveCamera(move);
    view->grid()->Refresh(viewport);
}

void ModelAdapter::ProcessSelectionStart(const view::MouseAction& action)
{
    QPointer<view::VenueView3D> view = GetViewById(action.viewId);
    if (!view || !view->selectionBox())
        return;
    // The question is asked with an empty new selection, before the rectangle appears, so a
    // refused change starts no gesture at all.
    if (!IsSelectionChangeAllowed(SelectedIds(), {}, true))
        return;
    // One null entry clears the selection and updates the list, without selecting anything.
    ChangeEntitySelection(true, {nullptr}, true, true);
    const std::shared_ptr<view::SelectionBoxEntity> box = view->selectionBox();
    box->setStartPt(action.position);
    m_selectionRectangleActive = true;

    auto modify = [this, view, box](const view::MouseAction& step) {
        if (!view)
            return;
        box->setEndPt(step.position);
        const QPoint a = box->startPt();
        const QPoint b = box->endPt();
        view::Viewport& viewport = view->viewport();
        // The two opposite corners of the rectangle are taken in screen order, whichever way it
        // was drawn, and turned into world points. Sorting again per axis below covers cameras
        // whose axes run the other way.
        const math::Vec3 o1 =
            viewport.ScreenCoordToRay(std::min(a.x(), b.x()), std::max(a.y(), b.y())).Origin();
        const math::Vec3 o2 =
            viewport.ScreenCoordToRay(std::max(a.x(), b.x()), std::min(a.y(), b.y())).Origin();
        math::Vec3 low(std::min(o1.x, o2.x), std::min(o1.y, o2.y), std::min(o1.z, o2.z));
        math::Vec3 high(std::max(o1.x, o2.x), std::max(o1.y, o2.y), std::max(o1.z, o2.z));
        // The rectangle has no depth. The axis pointing into the screen is opened to the whole
        // world range, z in the plan view and y in the side view, so items are caught at whatever
        // height or depth they are.
        if (view == m_planView) {
            low.z = -kWorldRange;
            high.z = kWorldRange;
        } else {
            low.y = -kWorldRange;
            high.y = kWorldRange;
        }
        std::vector<std::shared_ptr<view::Entity>> inside;
        for (const auto& entity : view->drawList()) {
            if (!entity)
                continue;
            const math::BBox bounds = entity->boundingBox();
            bool contained = true;
            // An item counts when its box lies completely inside; touching the rectangle is not
            // enough.
            for (std::size_t k = 0; k < 3; ++k) {
                if (bounds.Min()[k] < low[k] || bounds.Max()[k] > high[k])
                    contained = false;
            }
            if (contained && IsSelectable(entity))
                inside.push_back(entity);
        }
        // The selection is replaced at each step, so items that fall out of a shrinking rectangle
        // are deselected. Steps that catch the same items return early in ChangeEntitySelection.
        ChangeEntitySelection(true, inside, true, true);
    };

    auto commit = [this, box](bool, const view::MouseAction&) {
        box->setStartPt(QPoint());
        box->setEndPt(QPoint());
        m_selectionRectangleActive = false;
        // The final selection is cleared and applied again, so that every selection
        // listener sees it once more.
        const std::vector<std::shared_ptr<view::Entity>> selected = SelectedEntities();
        // The clearing in between is needed, because applying an unchanged selection would return
        // without notifying anyone.
        ChangeEntitySelection(true, {nullptr}, true, true);
        ChangeEntitySelection(true, selected, true, true);
    };

    StartIncrementalEdit("Selection drag", action, commit, modify);
}

std::shared_ptr<view::HitPoint> ModelAdapter::HitTestMouseCoords(view::VenueView3D* view, int x, int y)
{
    if (view == nullptr)
        return nullptr;
    const math::Ray ray = view->viewport().ScreenCoordToRay(x, y);
    // A ray whose direction is shorter than 0.5 is not tested and counts as no hit.
    if (ray.Direction().Length() < 0.5)
        return nullptr;
    const std::vector<std::shared_ptr<view::HitPoint>> hits = HitTest(view, ray);
    // The hits are sorted by distance, so the front one is nearest to the viewer.
    return hits.empty() ? nullptr : hits.front();
}

std::vector<std::shared_ptr<view::HitPoint>> ModelAdapter::HitTest(view::VenueView3D* view, const math::Ray& ray)
{
    std::vector<std::shared_ptr<view::HitPoint>> hits;
    if (view == nullptr)
        return hits;
    const double tolerance = std::max(view->viewport().pixelsPerMeter(), view::Viewport::kMinPixelsPerMeter);
    // Copies: a hit test must not change the sets it walks.
    const AssociationManager::AdornerSet adorners = m_associations.adorners();
    for (const auto& adorner : adorners) {
        if (!adorner || !adorner->visible())
            continue;
        if (auto hit = adorner->HitTest(ray, adorner, tolerance))
            hits.push_back(hit);
    }
    for (const auto& entity : GetEntities([this](std::shared_ptr<view::Entity> e) { return IsHittable(e); })) {
        if (!entity->visible())
            continue;
        if (auto hit = entity->HitTest(ray, entity, tolerance))
            hits.push_back(hit);
    }
    // Adorners were added before entities and the sort is stable, so at equal distance an adorner
    // wins over the entity it sits on and its handle can be grabbed.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a->t < b->t; });
    return hits;
}

double ModelAdapter::GetNudgeDelta(bool fine)
{
    // One yard, or three inches with Control, in imperial units.
    if (AppSettings::Instance()->GetUnitSettings()->getMeasurementUnits() == UnitSettings::Imperial)
        return fine ? 0.0762 : 0.9144;
    return fine ? 0.1 : 1.0;
}

void ModelAdapter::NudgeSelectedEntities(int direction, bool fine)
{
    if (!m_currentView)
        return;
    view::VenueView3D* view = m_currentView;
    const double step = GetNudgeDelta(fine);
    const view::Camera& camera = view->viewport().camera();
    // Steps follow the camera axes, so the same key means different world axes: up is y in the
    // plan view and z in a side view seen with z upwards.
    const math::Vec3 right = camera.worldRight() * step;
    const math::Vec3 up = camera.worldUp() * step;
    const std::vector<unsigned long long> ids = SelectedIds();
    if (ids.empty())
        return;
    const unsigned long long viewId = view->id();
    math::Vec3 move;
    switch (direction) {
    case 0:
        move = right;
        break;
    case 1:
        move = up;
        break;
    case 2:
        move = -right;
        break;
    default:
        move = -up;
        break;
    }
    // Only the items that move take places in the group, so that entitiesChanged
    // follows the last move that really happens (a hidden or locked item stays, and
    // so does one that the placement rules hold back).
    std::vector<std::pair<std::shared_ptr<view::Entity>, math::Vec3>> moves;
    for (const unsigned long long id : ids) {
        const std::shared_ptr<view::Entity> entity = FirstEntity(id);
        bool movable = false;
        if (direction == 0 || direction == 2)
            movable = IsHorizontallyMoveableInView(entity, viewId);
        else if (direction == 1 || direction == 3)
            movable = IsVerticallyMoveableInView(entity, viewId);
        // Each item is judged before anything moves, so the group is complete when its positions
        // First to Last are handed out in RecordMoves.
        if (movable && IsMovable(entity) && AcceptsMove(entity, move))
            moves.emplace_back(entity, move);
    }
    if (moves.empty())
        return;
    PanToShow(view, RecordMoves(moves));
    StoreViewCameraSettings(viewId);
    UpdateViews();
}

math::BBox ModelAdapter::RecordMoves(const std::vector<std::pair<std::shared_ptr<view::Entity>, math::Vec3>>& moves)
{
    // A single move keeps its own entry in the undo history; several are joined so that one undo
    // takes them all back.
    std::unique_ptr<ScopedUndoGroup> group;
    if (moves.size() > 1)
        group = std::make_unique<ScopedUndoGroup>(tr("Move selected"));
    math::BBox box;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::shared_ptr<view::Entity>& entity = moves[i].first;
        MoveEntity(entity, moves[i].second, true, true, PositionInGroup(i, moves.size()));
        // The box is read after the move and so covers the new places, which is what the callers
        // pan to. The first box replaces the initial value, which is not a real extent. Callers do
        // not pass an empty list.
        box = i == 0 ? entity->boundingBox() : box.Union(entity->boundingBox());
    }
    return box;
}

bool ModelAdapter::VectorInRange(const math::Vec3& v)
{
    for (std::size_t k = 0; k < 3; ++k) {
        // The negated form rejects NaN as well, for which both comparisons are false.
        if (!(v[k] >= -kWorldRange && v[k] <= kWorldRange))
            return false;
    }
    return true;
}

bool ModelAdapter::BoundingBoxInRange(const math::BBox& box)
{
    return VectorInRange(box.Min()) && VectorInRange(box.Max());
}

void ModelAdapter::AdjustVectorToFitInRange(math::Vec3& v)
{
    // The axes are limited separately: a point too far out in x is moved back in x and keeps its y
    // and z.
    for (std::size_t k = 0; k < 3; ++k)
        v[k] = std::clamp(v[k], -kWorldRange, kWorldRange);
}
// ---------------------------------------------------------------------------------------
// Generic undoable property edits
// ---------------------------------------------------------------------------------------

template <typename T>
void ModelAdapter::ProcessGenericValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, T value,
                                       bool record, const FuncEntry<T>* table,
                                       void (ModelAdapter::*reentry)(std::shared_ptr<Node>, PropertyFieldId::FieldId,
                                                                     T, bool))
{
    if (table == nullptr) {
        LogError("Missing table in process generic value");
        return;
    }
    const std::shared_ptr<view::Entity> entity = node ? FirstEntity(node->id()) : nullptr;
    if (!entity) {
        LogError("Mismatched entity in model adapter set value");
        return;
    }
    // The table has no length; a row with an empty undo text marks its end. A table without such a
    // row would be read past its last entry.
    const FuncEntry<T>* row = table;
    for (; !row->undoText.isEmpty(); ++row) {
        if (row->id == field)
            break;
    }
    if (row->undoText.isEmpty()) {
        LogError("Unknown field id in process generic value");
        return;
    }
    // The old value is read before the change and held by the undo function.
    const T old = row->getter(entity);
    const QString text = row->undoText.arg(QString::fromStdString(node->name()));
    // Do and undo run the public setter again with record false. That second pass gets beyond
    // ExecuteEdit to the setters at the end, and the panel is updated afterwards, since the change
    // may come from undo and not from the panel.
    auto apply = [this, reentry, node, field](const T& v) {
        (this->*reentry)(node, field, v, false);
        SetPanelValue(node, field, v);
    };
    // True means there is nothing left to do here: the edit was either refused or handed over as a
    // command.
    if (ExecuteEdit(node, field, record, text, [apply, value] { apply(value); }, [apply, old] { apply(old); }))
        return;
    // View and venue tree are changed together. Setting just one would show a value that differs
    // from the one that gets saved.
    row->entitySetter(entity, value);
    row->nodeSetter(node, value);
    GenericValueApplied(node, field);
    emit entitiesChanged();
}

void ModelAdapter::GenericValueApplied(const std::shared_ptr<Node>& /*node*/, PropertyFieldId::FieldId /*field*/)
{
}

void ModelAdapter::SetValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, double value, bool record)
{
    // The typed setters differ in the table they search and in naming themselves as the function
    // to re-enter, so undo passes through the same setter as the edit.
    ProcessGenericValue<double>(node, field, value, record, DoubleUpdateFunctions(), &ModelAdapter::SetValue);
}

void ModelAdapter::SetIntValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, int value, bool record)
{
    ProcessGenericValue<int>(node, field, value, record, IntegerUpdateFunctions(), &ModelAdapter::SetIntValue);
}

void ModelAdapter::SetBool(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool value, bool record)
{
    ProcessGenericValue<bool>(node, field, value, record, BoolUpdateFunctions(), &ModelAdapter::SetBool);
}

void ModelAdapter::SetColor(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, QColor value, bool record)
{
    ProcessGenericValue<QColor>(node, field, value, record, QColorUpdateFunctions(), &ModelAdapter::SetColor);
}

void ModelAdapter::SetString(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, std::string value,
                             bool record)
{
    ProcessGenericValue<std::string>(node, field, value, record, StringUpdateFunctions(), &ModelAdapter::SetString);
}

void ModelAdapter::ModifyVisibility(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool visible,
                                    bool record)
{
    // Naming itself for the re-entry sends undo and redo through this method too, so the sound
    // adapter below also hears of those changes.
    ProcessGenericValue<bool>(node, field, visible, record, BoolUpdateFunctions(), &ModelAdapter::ModifyVisibility);
    if (m_splAdapter != nullptr)
        m_splAdapter->HandleEntityVisibility(node);
}

bool ModelAdapter::ExecuteEdit(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool record,
                               const QString& undoText, std::function<void()> doFunction,
                               std::function<void()> undoFunction)
{
    const bool editable = IsEditable(node, field);
    // A field that may not be edited is reported as handled, which stops the caller from applying
    // the value.
    if (!editable)
        return true;
    if (record) {
        CommandProcessor::Instance()->Execute(
            GenericFunctorCommand(undoText, std::move(doFunction), std::move(undoFunction)));
        return true;
    }
    // False tells the caller to apply the value itself. This is the path of unrecorded edits and
    // of the functions inside a command.
    return false;
}

std::shared_ptr<view::Entity> ModelAdapter::CreateQuadEntityFromNode(std::shared_ptr<Node> node)
{
    const auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    if (!quad)
        return nullptr;
    // The entity gets copies of the node's values, so later changes have to be made on both, as
    // ProcessGenericValue does. A node that is not a quad gives null.
    auto entity = std::make_shared<view::QuadEntity>(quad->name(), quad->p1(), quad->p2(), quad->p3(), quad->p4(),
                                                     quad->listenerHeight(), quad->rotation(), quad->color());
    entity->setTransparent(quad->transparent());
    entity->setLocked(quad->locked());
    entity->setVisible(quad->visible());
    entity->setTransform(quad->transform());
    entity->setListenerHeightEnabled(quad->listenerHeightEnabled());
    return entity;
}

// ---------------------------------------------------------------------------------------
// Copy, paste and names
// ---------------------------------------------------------------------------------------

namespace {

NodeClipboard::NODE_REC_TYPE MakeRecord(const std::shared_ptr<Node>& node)
{
    NodeClipboard::NODE_REC_TYPE record;
    // The record holds type name, properties and children but no reference to the node, so the
    // original can be changed or deleted before pasting.
    record.typeName = node->TypeName();
    node->ToPropertyMap(record.properties);
    for (const auto& child : node->children()) {
        if (child)
            record.children.push_back(MakeRecord(child));
    }
    return record;
}

// A fresh node from a record and its children; null when the record does not read
// back (its children that do not read back are left out).
std::shared_ptr<Node> BuildNode(const NodeClipboard::NODE_REC_TYPE& record)
{
    std::shared_ptr<Node> node = NodeSerializationHelper::CreateNodeFromPropertyMap(record.typeName, record.properties);
    if (!node)
        return nullptr;
    for (const auto& childRecord : record.children) {
        // The recursion builds the children completely before they are attached. The result is not
        // part of the venue tree yet.
        if (std::shared_ptr<Node> child = BuildNode(childRecord))
            node->AddChild(child);
    }
    return node;
}

} // namespace

void ModelAdapter::CopySelectedEntities(bool skipLocked, bool cut)
{
    NodeClipboard::RecordList records;
    for (const unsigned long long id : SelectedIds()) {
        const std::shared_ptr<Node> node = FirstNode(id);
        if (!node)
            continue;
        // A cut passes skipLocked, so an item that stays in the venue does not appear on the
        // clipboard as well.
        if (skipLocked && IsLocked(node))
            continue;
        records.push_back(MakeRecord(node));
    }
    NodeClipboard::instance().setClipboard(std::move(records), cut);
}

void ModelAdapter::PasteEntities()
{
    // The list is copied and the clipboard keeps its content, so the same items can be pasted
    // again.
    const NodeClipboard::RecordList records = NodeClipboard::instance().getClipboard();
    const bool cut = NodeClipboard::instance().isCutOperation();
    if (records.empty())
        return;
    const ItemPlacement::Operation operation = cut ? ItemPlacement::Operation::PasteCut
                                                   : ItemPlacement::Operation::PasteCopy;
    std::unique_ptr<ScopedUndoGroup> group;
    std::vector<std::shared_ptr<PhysicalNode>> toPlace;
    std::set<std::string> pastedNames;
    for (const auto& record : records) {
        const std::shared_ptr<Node> node = BuildNode(record);
        if (!node || !IsPasteable(node))
            continue;
        // The group opens with the first record that can be pasted, so a clipboard full of foreign
        // items leaves no empty undo step. It lasts to the end of the method and so covers the
        // additions in the second loop.
        if (!group && records.size() > 1)
            group = std::make_unique<ScopedUndoGroup>(QStringLiteral("Paste"));
        // A copy of a locked item is unlocked, so that it can be moved and edited at once.
        SetLock(node, false);
        // Named before it enters the tree, apart from the tree and from the items
        // pasted before it.
        node->setName(CreatePasteName(node->name(), pastedNames));
        pastedNames.insert(node->name());
        // Physical nodes wait until the group is complete, since they are placed together and keep
        // their arrangement on the ground. Others have no position and are added straight away.
        if (auto physical = std::dynamic_pointer_cast<PhysicalNode>(node))
            toPlace.push_back(physical);
        else
            AddNode(node, true, true, true, GroupPos::Single);
    }
    if (m_itemPlacement && m_planView) {
        // The visible area is brought up to date, because the pasted items are to land inside it.
        m_planView->viewport().UpdateBoundingBox();
        m_itemPlacement->Place(toPlace, IsMetric(), m_planView->viewport().boundingBox(), operation, true);
    }
    // The items are added without being selected, as each selection would replace the one before;
    // the whole group is selected at once below.
    for (std::size_t i = 0; i < toPlace.size(); ++i)
        AddNode(toPlace[i], true, true, false, PositionInGroup(i, toPlace.size()));
    std::vector<std::shared_ptr<view::Entity>> pasted;
    for (const auto& node : toPlace) {
        // The entities exist since AddNode created them, and they are found through the node ids.
        // A node that got none adds nothing to the selection.
        for (const auto& entity : m_associations.GetAssociated<view::Entity>(node->id())) {
            if (entity && IsSelectable(entity))
                pasted.push_back(entity);
        }
    }
    if (!pasted.empty())
        ChangeEntitySelection(true, pasted, true, false);
}

std::shared_ptr<Node> ModelAdapter::FindName(const std::string& name, int skip) const
{
    const std::shared_ptr<Node> root = venueRoot();
    if (!root)
        return nullptr;
    for (TreeIterT<Node> it(root); !it.AtEnd(); ++it) {
        if ((*it)->name() != name)
            continue;
        // Earlier matches are passed over: skip 0 gives the first node of that name, skip 1 the
        // second. Null means that there are fewer.
        if (skip <= 0)
            return *it;
        --skip;
    }
    return nullptr;
}

std::string ModelAdapter::CreatePasteName(const std::string& name, const std::set<std::string>& taken) const
{
    const auto used = [this, &taken](const std::string& candidate) {
        // The tree alone is not enough, as items of the same paste that wait to be placed are not
        // in it yet.
        return taken.count(candidate) != 0 || FindName(candidate, 0) != nullptr;
    };
    // A free name is kept, which is the usual case after a cut.
    if (!used(name))
        return name;
    const QString source = QString::fromStdString(name);
    for (int n = 1;; ++n) {
        // If Main is in use the copies become "Copy 1 of Main", then "Copy 2 of Main"; copying a
        // copy gives "Copy 1 of Copy 1 of Main". Both texts are inserted in one call, so a percent
        // sign with a digit in the name is not taken for a placeholder.
        const std::string candidate = QStringLiteral("Copy %1 of %2").arg(QString::number(n), source).toStdString();
        if (!used(candidate))
            return candidate;
    }
}

std::string ModelAdapter::GetUniqueName(const std::shared_ptr<Node>& node)
{
    const QString base = QString::fromStdString(BaseName(node));
    for (int n = 1;; ++n) {
        // The lowest free number is taken, so gaps are filled: with Array 1 and Array 3 in the
        // venue, the base name Array gives Array 2.
        const std::string candidate = QStringLiteral("%1 %2").arg(base, QString::number(n)).toStdString();
        if (!FindName(candidate, 0))
            return candidate;
    }
}

int ModelAdapter::ItemCount(const std::shared_ptr<Node>&) const
{
    // The node is not looked at: the count covers the entities associated in this tab, whatever
    // their kind.
    return static_cast<int>(m_associations.entities().size());
}

} // namespace orvale
