#pragma once

#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/Tabs/TabUtil.h"

namespace orvale {

// One of the three toolbars of an editing tab (above the plan view, above the side
// view, docked right): icon buttons, the throw-lines switch and the two zoom sliders,
// all bound under their "Toolbar_" names. It keeps no model state: every event goes to
// the grid's listener (the tab) and values come back through updateBoundPropertyValue.
// It keeps the link button's tool tip, hides the side view's zoom controls while the
// zoom is linked and shows its add, undo, redo and delete buttons for the toolbar
// position. The Undo, Redo and Delete shortcuts are carried only by the buttons that are
// shown for the current position, so each key sequence has one owner per tab.
// UI thread only.
class ToolBarControl : public BoundPropertiesGrid, public IToolbarPositionListener
{
public:
    enum Location : int
    {
        PlanView = 0,
        SideView = 1,
        Right = 2
    };

    // Logs a failure of binding or layout and throws a plain std::exception.
    ToolBarControl(TabUtil::TabId tab, const Location& location);
    ~ToolBarControl() override;

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override;

    TabUtil::TabId tabId() const { return m_tab; }
    Location location() const { return m_location; }

protected:
    void bindProperties() override;
    void setupUi() override;

    void buildPlanView();
    void buildSideView();
    void buildRightView();

private:
    void applyLinkRule(bool linked);
    // Gives the undo, redo and delete buttons their standard shortcuts, or takes them away.
    void setEditShortcuts(bool on);
    QWidget* editor(const QString& name) const;
    void addSpaces(int count, int row, int column);

    TabUtil::TabId m_tab;
    Location m_location;
};

} // namespace orvale
