#pragma once

#include "src/data/Settings/UiTypes.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/BoundPropertyEvent.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/ISquishInterface.h"

#include <QString>
#include <QVariant>

class QKeyEvent;
class QWidget;

namespace orvale {

// The part every bound editor shares: a bound name, one listener (not owned) and the
// being-set guard. A value from the model (setBoundValue) is applied under the guard,
// so the editor's own widget signals never echo it back as a user edit; editors report
// user actions only through firePropertyEventListener. Concrete editors are QWidgets
// (first base) deriving from this. UI thread only.
class IBindablePropertyImpl : public ISquishInterface
{
public:
    explicit IBindablePropertyImpl(BindablePropertyType type);
    ~IBindablePropertyImpl() override;

    // Test-tool accessors: writing the bound value behaves as setBoundValue(value, true).
    virtual void squish_set_bound_value(const QVariant& value);
    virtual QVariant squish_bound_value() const;
    virtual void squish_set_has_focus(bool focus);
    virtual bool squish_has_focus() const;

    virtual void setBoundPropertyFocus(bool focus) = 0;
    virtual bool boundPropertyFocus() const = 0;
    virtual QVariant boundValue() const = 0;
    virtual void onAppThemeChanged(const UiTypes::UiTheme& theme) = 0;
    // Disabled with clear: the editor returns to its neutral value.
    virtual void setBoundPropertyEnabled(bool enabled, bool clear) = 0;
    virtual QWidget* getWidget() const = 0;
    BindablePropertyType boundType() const;

    void setBoundName(const QString& name);
    QString boundName() const;

    // Applies a model value; with notify, an accepted value is reported once as
    // ValueChanged, as if the user had entered it. A rejected value reports nothing.
    void setBoundValue(const QVariant& value, bool notify);
    void setIsPropertyBeingSet(bool beingSet);
    void firePropertyEventListener(const BoundPropertyEvent& event, const QVariant& value);
    void setPropertyEventListener(IBindablePropertyEventListener* listener);

    // Applies a model value to the widget; false (logged, widget unchanged) when the
    // editor cannot take it. Runs under the being-set guard.
    virtual bool onSetBoundValue(const QVariant& value) = 0;

protected:
    // Accepts an arrow key (with any modifiers) that reached the editor unused, so that it
    // moves nothing around the editor, not even the panel that holds it. True for an
    // arrow key.
    static bool keepArrowKey(QKeyEvent* event);

private:
    BindablePropertyType m_type;
    bool m_isBeingSet = false;
    IBindablePropertyEventListener* m_listener = nullptr;
    QString m_boundName;
};

} // namespace orvale
