#pragma once

#include "acoustics/math/Geometry.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Selection/SelectionManager.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/AssociationManager.h"
#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;

namespace orvale {

class AnimationQueue;
class EntitySelectionControl;
class IBindablePropertyUpdater;
class ItemPlacement;
class IterativeUndoOperation;
class KeyboardShortcutHandler;
class Node;
class SplAdapter;

namespace view {
class AdornerEntity;
class Entity;
struct HitPoint;
class MouseAction;
class MouseHandler;
class VenueView3D;
class Viewport;
} // namespace view

// The abstract controller of one editing tab: ties the project's node tree to the tab's
// plan and side views, its entity list, its property panel and its toolbars. It owns the
// tab's selection (kept in step between the SelectionManager, the entities' selected
// flags with their adorners and the entity list), the node, entity and adorner
// associations, the running mouse-drag edit, the zoom of both views, the keyboard
// shortcuts on the tab page and the placement of new items; every edit goes through
// CommandProcessor. VenueTabAdapter and SpeakerTabAdapter supply what depends on the
// kind of item through the virtual operations.
//
// Created by its tab page (the Qt parent, which must be a widget: the shortcuts live on
// it). Does not take ownership of the views, the entity list, the toolbar updater or the
// SPL adapter, which must outlive it or be gone before it is used again; it watches
// views and entity list through guarded pointers. UI thread only. Failures are logged
// and leave the scene as it was; a missing undo or redo action raises a logic error
// from the constructor.
class ModelAdapter : public AdapterBase,
                     public IEntityChangeListener,
                     public IEntitySelectionListener,
                     public IAppThemeListener,
                     public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // A command's place in an undo group. entitiesChanged follows the Last or Single
    // addition or removal; undo functions use ReverseGroupPosition because a group is
    // undone in reverse order.
    enum class GroupPos : int
    {
        First = 0,
        Last = 1,
        Middle = 2,
        Single = 3
    };

    // Why an adorner is added or removed.
    enum class AdornerReason : int
    {
        None = 0,
        Selection = 1,
        Added = 2,
        Removed = 3 // every adorner of the entity, whatever its purpose
    };

    // One row of a property update table: the field, its undo text (%1 the item's name)
    // and the functions that read the entity, write the entity and write the node. A
    // table is an array closed by a row with id None and an empty undo text.
    template <typename T>
    struct FuncEntry
    {
        PropertyFieldId::FieldId id = PropertyFieldId::None;
        QString undoText;
        std::function<T(std::shared_ptr<view::Entity>)> getter;
        std::function<void(std::shared_ptr<view::Entity>, T)> entitySetter;
        std::function<void(std::shared_ptr<Node>, T)> nodeSetter;
    };

    // A table row from functions of a concrete entity class E and node class N; the
    // stored functions ignore (and the getter returns T() for) objects of other classes.
    template <typename T, typename E, typename N>
    static FuncEntry<T> MakeEntry(PropertyFieldId::FieldId id, const QString& undoText, std::function<T(E*)> getter,
                                  std::function<void(E*, T)> entitySetter, std::function<void(N*, T)> nodeSetter)
    {
        FuncEntry<T> entry;
        entry.id = id;
        entry.undoText = undoText;
        entry.getter = [getter](std::shared_ptr<view::Entity> entity) -> T {
            E* concrete = dynamic_cast<E*>(entity.get());
            return concrete != nullptr && getter ? getter(concrete) : T();
        };
        entry.entitySetter = [entitySetter](std::shared_ptr<view::Entity> entity, T value) {
            if (E* concrete = dynamic_cast<E*>(entity.get()); concrete != nullptr && entitySetter)
                entitySetter(concrete, value);
        };
        entry.nodeSetter = [nodeSetter](std::shared_ptr<Node> node, T value) {
            if (N* concrete = dynamic_cast<N*>(node.get()); concrete != nullptr && nodeSetter)
                nodeSetter(concrete, value);
        };
        return entry;
    }

    // parent must be a widget (the keyboard shortcuts are put on it); control may be null.
    ModelAdapter(EntitySelectionControl* control, QObject* parent);
    ~ModelAdapter() override;

    ModelAdapter(const ModelAdapter&) = delete;
    ModelAdapter& operator=(const ModelAdapter&) = delete;

    // --- Frame: views, theme, settings, toolbar ---
    void AddPlanView(view::VenueView3D* view);
    void AddSideView(view::VenueView3D* view);
    view::VenueView3D* GetViewById(unsigned long long id) const;
    void SetLastUsedView(unsigned long long id);
    void UpdateViews();
    void SetViewColors(QColor grid1, QColor grid2, QColor grid3, QColor background);
    void RegisterForSettings();
    static bool IsMetric();
    void updateBoundProperty(const QString& name, const QVariant& value);
    void ZoomInCurrentView();
    void ZoomOutCurrentView();

    void setToolbarUpdater(IBindablePropertyUpdater* updater) { m_toolbarUpdater = updater; }
    IBindablePropertyUpdater* toolbarUpdater() const { return m_toolbarUpdater; }
    void setSplAdapter(SplAdapter* adapter) { m_splAdapter = adapter; }
    SplAdapter* splAdapter() const { return m_splAdapter; }

    view::VenueView3D* planView() const { return m_planView; }
    view::VenueView3D* sideView() const { return m_sideView; }
    view::VenueView3D* currentView() const { return m_currentView; }
    double planZoomLevel() const { return m_planZoomLevel; }
    double sideZoomLevel() const { return m_sideZoomLevel; }
    bool zoomPaired() const { return m_zoomPaired; }
    bool isLoading() const { return m_loading; }
    bool lightTheme() const { return m_lightTheme; }
    bool selectionRectangleActive() const { return m_selectionRectangleActive; }
    const SelectionManager& selection() const { return m_selection; }
    const AssociationManager& associations() const { return m_associations; }
    ItemPlacement* itemPlacement() const { return m_itemPlacement.get(); }
    AnimationQueue* animationQueue() const { return m_animationQueue.get(); }
    EntitySelectionControl* entityList() const { return m_entityList; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    bool hasIncrementalEdit() const;

    // --- Virtual operations, in the order of their table slots ---
    void onItemsSelected(const std::list<unsigned long long>& ids) override;
    virtual void ZoomToFitContents();
    virtual void LoadVenue();
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    virtual bool IsSelectionChangeAllowed(const std::vector<unsigned long long>& before,
                                          const std::vector<unsigned long long>& after, bool interactive);
    virtual void SelectionChanged(const std::vector<unsigned long long>& before,
                                  const std::vector<unsigned long long>& after);
    virtual const FuncEntry<int>* IntegerUpdateFunctions() = 0;
    virtual const FuncEntry<double>* DoubleUpdateFunctions() = 0;
    virtual const FuncEntry<bool>* BoolUpdateFunctions() = 0;
    virtual const FuncEntry<QColor>* QColorUpdateFunctions() = 0;
    virtual const FuncEntry<std::string>* StringUpdateFunctions() = 0;
    virtual void SetAdorner(const std::shared_ptr<view::Entity>& entity, bool selected, AdornerReason reason);
    virtual std::shared_ptr<view::Entity> GetAdornerForEntity(view::Viewport& viewport,
                                                              std::shared_ptr<view::Entity> entity, double size,
                                                              bool isSideView, AdornerReason reason) = 0;
    virtual AdornerReason GetAdornerPurpose(std::shared_ptr<view::AdornerEntity> adorner) = 0;
    virtual void ProcessAdornerEditStart(const view::MouseAction& action) = 0;
    virtual std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D* view) = 0;
    virtual void FillPanelFromEntity(std::shared_ptr<view::Entity> entity) = 0;
    virtual bool IsSelectable(std::shared_ptr<view::Entity> entity) = 0;
    virtual bool IsAddable(std::shared_ptr<Node> node) = 0;
    virtual bool IsZoomable(std::shared_ptr<view::Entity> entity) = 0;
    virtual bool IsHittable(std::shared_ptr<view::Entity> entity) = 0;
    virtual bool IsEditable(std::shared_ptr<Node> node, PropertyFieldId::FieldId field) = 0;
    virtual bool IsPasteable(std::shared_ptr<Node> node) = 0;
    virtual bool IsHorizontallyMoveableInView(std::shared_ptr<view::Entity> entity, unsigned long long viewId);
    virtual bool IsVerticallyMoveableInView(std::shared_ptr<view::Entity> entity, unsigned long long viewId);
    virtual math::Vec3 EntityWorldPosition(std::shared_ptr<view::Entity> entity) = 0;
    virtual void MoveEntity(std::shared_ptr<view::Entity> entity, const math::Vec3& delta, bool record, bool apply,
                            GroupPos pos) = 0;
    // Whether a recorded MoveEntity(entity, delta) changes anything: false when the
    // placement rules refuse the whole move. A drag or nudge gives its group positions
    // only to the items that really move, so that entitiesChanged follows the last real
    // change. True unless a subclass has such rules.
    virtual bool AcceptsMove(std::shared_ptr<view::Entity> entity, const math::Vec3& delta);
    virtual std::shared_ptr<view::Entity> CreateEntityFromNode(std::shared_ptr<Node> node) = 0;
    virtual bool IsLocked(std::shared_ptr<Node> node);
    virtual void SetLock(std::shared_ptr<Node> node, bool locked);
    virtual void AddNodeToControl(std::shared_ptr<Node> node) = 0;
    virtual std::shared_ptr<Node> GetDefaultNode() = 0;
    virtual ProjectSettings::View GetPlanViewSettingId() = 0;
    virtual ProjectSettings::View GetSideViewSettingId() = 0;
    virtual ProjectSettings::Tab GetSettingsTab() = 0;
    virtual void RefreshEntityTheme(std::shared_ptr<view::Entity> entity);
    virtual void PanToCenter(view::VenueView3D* view, const math::Vec3& centre);
    virtual std::string BaseName(const std::shared_ptr<Node>& node);
    // Called after a table-driven value reached node and entity (an edit, its undo or its
    // redo); a subclass whose field moves something drawn elsewhere passes that on.
    virtual void GenericValueApplied(const std::shared_ptr<Node>& node, PropertyFieldId::FieldId field);

    // --- Selection, associations and adorners ---
    // The one way the selection changes (the entity's flag and adorners, the
    // SelectionManager and the entity list together).
    void ChangeEntitySelection(bool clearFirst, const std::vector<std::shared_ptr<view::Entity>>& entities,
                               bool updateList, bool interactive);
    bool ToggleSelected(std::shared_ptr<view::Entity> entity);
    void SelectAll();
    int GetNumberSelected() const;
    void AddAdorner(view::VenueView3D* view, std::shared_ptr<view::Entity> entity, AdornerReason reason);
    void RemoveAdorners(view::VenueView3D* view, std::shared_ptr<view::Entity> entity, AdornerReason reason);
    std::list<std::shared_ptr<view::Entity>> GetEntities(
        const std::function<bool(std::shared_ptr<view::Entity>)>& filter) const;
    void SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, const std::string& value);
    void SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, const QString& value);
    void SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, double value);
    void SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, int value);
    void SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool value);
    void SetPanelValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, const QColor& value);
    // The first entity or node associated with the id (null when none).
    std::shared_ptr<view::Entity> FirstEntity(unsigned long long id) const;
    std::shared_ptr<Node> FirstNode(unsigned long long id) const;

    // --- Node and entity life ---
    void AddNode(std::shared_ptr<Node> node, bool record, bool addToTree, bool select, GroupPos pos);
    void RemoveNodeFromScene(std::shared_ptr<Node> node, bool record, bool forceUnlock, bool removeFromTree,
                             GroupPos pos);
    void RemoveSelected(bool record);
    void AddDefaultEntity(bool record);
    // Removes everything the tab shows and restores zoom and cameras; only this tab's
    // own items leave the venue tree (see the definition).
    void Clean(bool clean);
    static GroupPos ReverseGroupPosition(GroupPos pos);
    // The position of item i of count in a group.
    static GroupPos PositionInGroup(std::size_t index, std::size_t count);
    // Records each item's move, several as one undo step ("Move selected"), the last one
    // telling the other tab; answers the box around the moved items.
    math::BBox RecordMoves(const std::vector<std::pair<std::shared_ptr<view::Entity>, math::Vec3>>& moves);

    // --- Generic property edits ---
    void SetValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, double value, bool record);
    void SetIntValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, int value, bool record);
    void SetBool(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool value, bool record);
    void SetColor(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, QColor value, bool record);
    void SetString(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, std::string value, bool record);
    void ModifyVisibility(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool visible, bool record);
    // Decides between a recorded command (true), a refusal (true, nothing done) and a
    // direct change left to the caller (false).
    bool ExecuteEdit(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, bool record, const QString& undoText,
                     std::function<void()> doFunction, std::function<void()> undoFunction);
    static std::shared_ptr<view::Entity> CreateQuadEntityFromNode(std::shared_ptr<Node> node);

    // --- Copy, paste and names ---
    void CopySelectedEntities(bool skipLocked, bool cut);
    void PasteEntities();
    std::shared_ptr<Node> FindName(const std::string& name, int skip) const;
    // The name itself when neither the venue nor taken holds it, else the first free
    // "Copy n of name".
    std::string CreatePasteName(const std::string& name, const std::set<std::string>& taken = {}) const;
    std::string GetUniqueName(const std::shared_ptr<Node>& node);
    int ItemCount(const std::shared_ptr<Node>& node) const;

    // --- Zoom, pan, cameras and grid labels ---
    void setViewZoomSlider(double zoomLevel, unsigned long long viewId);
    void ZoomAtPoint(double zoomLevel, unsigned long long viewId, const QPointF& position);
    math::BBox GetEntitiesBoundingBox(bool zoomableOnly);
    void PanToShow(view::VenueView3D* view, const math::BBox& box);
    static double GetPanDelta(double viewLow, double viewHigh, double targetLow, double targetHigh, double ppm);
    math::Vec3 GetWorldFromWindowPos(view::VenueView3D* view, const QPointF& position);
    void AdjustPanForZoomAtPoint(view::VenueView3D* view, const QPointF& position, const math::Vec3& worldPoint);
    void StoreViewCameraSettings(unsigned long long viewId);
    void UpdateCamera(bool clean, view::VenueView3D* view, const math::Vec3& direction, const math::Vec3& centre,
                      const math::Vec3& up, const math::Vec3& translation);
    void SetInitialCameraPos(view::VenueView3D* view);
    void ComputeGridLabels(view::VenueView3D* view);
    // Level 1..100 to pixels per metre (0.2 to 500, logarithmic); 50 for anything else.
    static double ZoomLevelToPixelsPerMeter(double zoomLevel);

    // --- Mouse gestures, hit testing and nudging ---
    void StartIncrementalEdit(const std::string& name, const view::MouseAction& action,
                              std::function<void(bool, const view::MouseAction&)> commit,
                              std::function<void(const view::MouseAction&)> modify);
    void UpdateIncrementalEdit(const view::MouseAction& action);
    void StopIncrementalEdit(const view::MouseAction& action);
    std::shared_ptr<view::HitPoint> HitTestMouseCoords(view::VenueView3D* view, int x, int y);
    std::vector<std::shared_ptr<view::HitPoint>> HitTest(view::VenueView3D* view, const math::Ray& ray);
    static double GetNudgeDelta(bool fine);
    void NudgeSelectedEntities(int direction, bool fine);
    static bool BoundingBoxInRange(const math::BBox& box);
    static bool VectorInRange(const math::Vec3& v);
    static void AdjustVectorToFitInRange(math::Vec3& v);

    static constexpr double kWorldRange = 1000.0;
    static constexpr double kPanLimit = 1200.0;
    static constexpr double kAdornerSize = 1000.0;

public slots:
    void ProcessMouseAction(const orvale::view::MouseAction& action);

signals:
    void entitiesChanged();

protected slots:
    void setPlanViewZoomLevel(double zoomLevel, bool storeCamera = true);
    void setSideViewZoomLevel(double zoomLevel, bool storeCamera = true);
    void onZoomPairedChanged(ProjectSettings::Tab tab);

protected:
    // Applies a level to one view (scale and grid); nothing more for a null view.
    static void setViewZoomLevel(double zoomLevel, view::VenueView3D* view);
    ProjectSettings* projectSettings() const;
    std::shared_ptr<Node> venueRoot() const;
    const std::vector<QPointer<view::VenueView3D>>& views() const { return m_views; }
    AssociationManager& associationManager() { return m_associations; }
    SelectionManager& selectionManager() { return m_selection; }
    void setLoading(bool loading) { m_loading = loading; }

private:
    void AddViewHelper(view::VenueView3D* view);
    void RegisterShortcuts();
    bool IsMovable(const std::shared_ptr<view::Entity>& entity) const;
    std::vector<std::shared_ptr<view::Entity>> SelectedEntities() const;
    // The selected entity ids, ascending.
    std::vector<unsigned long long> SelectedIds() const;
    void ProcessEntityClick(const view::MouseAction& action);
    void ProcessDragStartMouseAction(const view::MouseAction& action);
    void ProcessPanDragMouseAction(const view::MouseAction& action);
    void ProcessSelectionStart(const view::MouseAction& action);
    void SetZoomLevel(bool plan, double zoomLevel, bool storeCamera);

    template <typename T>
    void ProcessGenericValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, T value, bool record,
                             const FuncEntry<T>* table,
                             void (ModelAdapter::*reentry)(std::shared_ptr<Node>, PropertyFieldId::FieldId, T, bool));

    IBindablePropertyUpdater* m_toolbarUpdater = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    SplAdapter* m_splAdapter = nullptr;
    QPointer<view::VenueView3D> m_currentView;
    double m_planZoomLevel = 100.0;
    double m_sideZoomLevel = 100.0;
    bool m_zoomPaired = true;
    SelectionManager m_selection;
    bool m_loading = false;
    QColor m_gridColor1;
    QColor m_gridColor2;
    QColor m_gridColor3;
    QColor m_backgroundColor;
    bool m_lightTheme = true;
    bool m_registeredForSettings = false;
    std::vector<QPointer<view::VenueView3D>> m_views;
    QPointer<view::VenueView3D> m_planView;
    QPointer<view::VenueView3D> m_sideView;
    std::unique_ptr<IterativeUndoOperation> m_incrementalEdit;
    std::vector<std::shared_ptr<view::MouseHandler>> m_mouseHandlers;
    QPointer<EntitySelectionControl> m_entityList;
    AssociationManager m_associations;
    std::unique_ptr<ItemPlacement> m_itemPlacement;
    std::unique_ptr<AnimationQueue> m_animationQueue;
    bool m_selectionRectangleActive = false;
    std::unique_ptr<KeyboardShortcutHandler> m_shortcuts;
};

} // namespace orvale
