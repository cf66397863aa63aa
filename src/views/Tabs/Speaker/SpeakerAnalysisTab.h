#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QFrame;
class QGraphicsOpacityEffect;
class QPushButton;

namespace orvale {

class BeamSpeakerPropertiesControl;
class EntitySelectionControl;
class SPLVerticalRangeSliderWidget;
class SpeakerTabAdapter;
class SplLiveMapControls;
class SplPropertiesControl;
class ToolBarControl;

namespace view {
class VenueView3D;
}

// The speakers/analysis page of the main window: plan and side view, the list of the
// project's loudspeakers, the array and beam panel, three toolbars, the SPL side panel
// (colour bar and SPL display settings), the live SPL map strip under the views and the
// "Set Max Gain" and "Send to VTX" buttons. It creates the SpeakerTabAdapter that does
// all editing and is otherwise a hub: widget events go to the adapter, the adapter's
// values come back to the toolbars and the live strip, and the buttons' enabled states
// and the panel's opacity follow the number of selected arrays.
//
// Owns the form's widgets (Qt children), the entity list, the panels, the toolbars and
// the adapter; the main window registers the page and its adapter with the theme and
// toolbar-position notifications and builds the SPL map adapter on splPanel(). UI
// thread only. A failure while building is logged and the constructor throws a plain
// std::exception.
class SpeakerAnalysisTab : public QWidget,
                           public IAppThemeListener,
                           public IToolbarPositionListener,
                           public IBindablePropertyUpdater,
                           public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // The platform's product type as QSysInfo::productType() gives it; replaceable so
    // that both sides of the platform rule can be tested.
    using ProductTypeFunction = QString (*)();

    explicit SpeakerAnalysisTab(QWidget* parent = nullptr);
    ~SpeakerAnalysisTab() override;

    // Back to the new-project state (see the definition).
    void clear();
    // Show or hide the SPL settings beside the colour bar.
    void expandSplPanel();
    void collapseSplPanel();
    // Opacity 0.9 (true) or 0.35 (false) of the array panel's page.
    void setOpacity(bool enabled);
    bool isRightToolbarVisible() const;
    bool isSplMapControlsVisible() const;
    // Posts the placement of the three toolbars.
    void buildToolbar();

    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override;
    // To the plan, side and right toolbar and the live SPL strip, each only when it
    // binds the name.
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    // From the toolbars and the live SPL strip; every event ends at the adapter.
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;

    // The platform rule of the Windows-only layout: the "Send to VTX" button is shown and
    // the array panel is 725 pixels high only where the product type is "windows".
    static bool isWindowsPlatform();
    // Null restores QSysInfo::productType. Takes effect for pages built afterwards.
    static void setProductTypeFunction(ProductTypeFunction function);

    SpeakerTabAdapter* adapter() const { return m_adapter; }
    SplPropertiesControl* splPanel() const { return m_splPanel.get(); }
    EntitySelectionControl* entityList() const { return m_entityList.get(); }
    BeamSpeakerPropertiesControl* arrayPanel() const { return m_arrayPanel.get(); }
    SplLiveMapControls* liveSplPanel() const { return m_livePanel.get(); }
    SPLVerticalRangeSliderWidget* colorBar() const { return m_colorBar; }
    ToolBarControl* planToolbar() const { return m_planToolbar.get(); }
    ToolBarControl* sideToolbar() const { return m_sideToolbar.get(); }
    ToolBarControl* rightToolbar() const { return m_rightToolbar.get(); }
    view::VenueView3D* planView() const;
    view::VenueView3D* sideView() const;
    // The current opacity of the array panel's page.
    double panelOpacity() const;

protected:
    void setupSplColorMap();
    void setupContentArea();
    void buildSpeakerSelection();
    void buildBeamSpeakerProperties();
    void setupSplProperties();
    void setUpGeometry();
    void flattenBorders();

private:
    struct Form;

    // Runs the job once the event loop turns, unless the page is gone; a failure is
    // logged inside the timer's handler.
    void postDeferred(const char* name, void (SpeakerAnalysisTab::*job)());
    void applyInitialOpacity();
    void applySplitterSizes();
    void placeToolbars();
    void setInitialFocus();
    void onEntitiesSelected(int count);
    void onSendToVtxClicked();
    void onVtxTransferCompleted(bool wasSuccessful, const QString& errorMessage, bool sentUnconfirmed);
    void setDeleteEnabled(bool enabled);

    std::unique_ptr<Form> m_form;
    std::unique_ptr<EntitySelectionControl> m_entityList;
    std::unique_ptr<BeamSpeakerPropertiesControl> m_arrayPanel;
    SpeakerTabAdapter* m_adapter = nullptr;
    std::unique_ptr<ToolBarControl> m_planToolbar;
    std::unique_ptr<ToolBarControl> m_sideToolbar;
    std::unique_ptr<ToolBarControl> m_rightToolbar;
    std::unique_ptr<SplPropertiesControl> m_splPanel;
    std::unique_ptr<SplLiveMapControls> m_livePanel;
    QPointer<QGraphicsOpacityEffect> m_opacityEffect;
    SPLVerticalRangeSliderWidget* m_colorBar = nullptr;
    QPointer<QFrame> m_separatorLine;
};

} // namespace orvale
