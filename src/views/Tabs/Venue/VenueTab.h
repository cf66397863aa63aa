#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QFrame;
class QGraphicsOpacityEffect;

namespace orvale {

class EntitySelectionControl;
class SurfacePropertiesControl;
class ToolBarControl;
class VenueTabAdapter;

namespace view {
class VenueView3D;
}

// The venue page of the main window: plan and side view of the venue, the list of
// surfaces, three toolbars (above each view and docked right) and the surface panel.
// It creates the VenueTabAdapter that does all editing and is otherwise a hub: toolbar
// events go to the adapter, toolbar values come back through updateBoundPropertyValue,
// the three link-zoom buttons are kept in step, the panel is dimmed unless exactly one
// surface is selected and the delete buttons are enabled only while something is.
//
// Owns the form's widgets (Qt children), the entity list, the toolbars, the panel and
// the adapter; the main window registers the page and its adapter with the theme and
// toolbar-position notifications. UI thread only. A failure while building is logged
// and the constructor throws a plain std::exception.
class VenueTab : public QWidget,
                 public IAppThemeListener,
                 public IToolbarPositionListener,
                 public IBindablePropertyUpdater,
                 public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    explicit VenueTab(QWidget* parent = nullptr);
    ~VenueTab() override;

    // Back to the new-project state: views linked, adapter empty, panel disabled and blank.
    void clear();

    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override;
    // To the plan, side and right toolbar, each only when it binds the name.
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    // From the three toolbars: keeps the link buttons in step, then passes the event to
    // the adapter.
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;

    // Opacity 0.9 (true) or 0.35 (false) of the surface panel's area.
    void setOpacity(bool enabled);

    // The editing adapter (null only while the constructor runs); the main window
    // connects and registers it.
    VenueTabAdapter* adapter() const { return m_adapter; }

    EntitySelectionControl* entityList() const { return m_entityList.get(); }
    SurfacePropertiesControl* surfacePanel() const { return m_surfacePanel.get(); }
    ToolBarControl* planToolbar() const { return m_planToolbar.get(); }
    ToolBarControl* sideToolbar() const { return m_sideToolbar.get(); }
    ToolBarControl* rightToolbar() const { return m_rightToolbar.get(); }
    view::VenueView3D* planView() const;
    view::VenueView3D* sideView() const;
    // The current opacity of the surface panel's area.
    double panelOpacity() const;
    bool isLightTheme() const { return m_lightTheme; }

protected:
    void buildToolbars();
    void buildSurfaceProperties();
    void flattenBorders();
    void setUpGeometry();
    void setupAdapter();

private:
    struct Form;

    void placeToolbars();
    void onEntitiesSelected(int count);

    std::unique_ptr<Form> m_form;
    std::unique_ptr<EntitySelectionControl> m_entityList;
    std::unique_ptr<ToolBarControl> m_planToolbar;
    std::unique_ptr<ToolBarControl> m_sideToolbar;
    std::unique_ptr<ToolBarControl> m_rightToolbar;
    VenueTabAdapter* m_adapter = nullptr;
    std::unique_ptr<SurfacePropertiesControl> m_surfacePanel;
    bool m_lightTheme = true;
    QPointer<QGraphicsOpacityEffect> m_opacityEffect;
    QPointer<QFrame> m_headerLine;
};

} // namespace orvale
