#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QLayoutItem;
class QWidget;

namespace orvale {

class BindableProperty;
class BoundPropertiesGridImpl;

// Base of every property panel, tab toolbar and settings panel: a frame with a grid
// layout holding named bound properties, labels and lines. Model values go to the
// editor bound under a name without being reported back; the editors' events go on,
// unchanged, to the one listener. A panel creates and binds its editors in
// bindProperties() and places them in setupUi(); its constructor calls both.
// Owns its frame (deleted with the grid, unless a Qt parent deleted it first), the bound
// properties and the labels and lines it made. UI thread only.
class BoundPropertiesGrid : public IBindablePropertyEventListener, public IBindablePropertyUpdater, public IAppThemeListener
{
public:
    explicit BoundPropertiesGrid(const QString& name);
    ~BoundPropertiesGrid() override;
    BoundPropertiesGrid(const BoundPropertiesGrid&) = delete;
    BoundPropertiesGrid& operator=(const BoundPropertiesGrid&) = delete;

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    // Takes each property's focus away, then enables or disables it (clearing it too).
    virtual void setPropertiesEnabled(bool enabled, bool clear);
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;

    // Takes ownership of the property; a second property of the same name is logged and
    // not taken (the caller keeps it). Either way the grid becomes its listener.
    void bindProperty(BindableProperty* property);
    BindableProperty* findProperty(const QString& name) const;
    void addWidget(QWidget* widget, int row, int column, int rowSpan, int columnSpan, Qt::Alignment alignment);
    void addItem(QLayoutItem* item, int row, int column, int rowSpan, int columnSpan, Qt::Alignment alignment);
    QLabel* createLabel(const QString& text, int width);
    QFrame* createLine(QFrame::Shape shape);
    // Adds an empty row below *row in the grid layout of the widget and moves *row to it.
    void addBreak(QWidget* widget, int* row, int column);
    void setPropertyEventListener(IBindablePropertyEventListener* listener);
    QWidget* getWidget() const;
    void clearFocus();
    UiTypes::UiTheme currentTheme() const;

protected:
    virtual void bindProperties() = 0;
    virtual void setupUi() = 0;

private:
    QPointer<BoundPropertiesGridImpl> m_impl;
};

} // namespace orvale
