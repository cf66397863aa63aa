#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QFrame>
#include <QWidget>

#include <vector>

namespace orvale {

// The main window's tab bar: the menu button and the "VENUE", "SPEAKERS / ANALYSIS" and
// "REPORT" page buttons, exactly one of which is highlighted. Page-button clicks go on to
// the listener (the main window); focus events and actions go nowhere. UI thread only.
// Construction failures are logged and rethrown as a plain std::exception.
class TabToolBarWidget : public BoundPropertiesGrid
{
public:
    explicit TabToolBarWidget(QWidget* parent);

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    // Highlights the named page button (and only it), then sets it to the value.
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;

protected:
    void bindProperties() override;
    void setupUi() override;

private:
    QFrame* buildVLine();
    void select(const QString& name);

    std::vector<QFrame*> m_lines; // owned by the grid's widget
};

} // namespace orvale
