#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/BindablePropertyType.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/LineEditUnitType.h"

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace orvale {

class IBindablePropertyEventListener;
class IBindablePropertyImpl;
class MyPropertyButton;

// The handle of one bound editor, chosen by BindablePropertyType, that panels, toolbars
// and list rows create and hold; every operation goes to the editor. Owns the editor
// widget and deletes it with itself, unless a Qt parent has deleted it already (the
// handle then does nothing). The static factories return a new handle the caller owns;
// a failure there, or in the constructor, is logged and replaced by a plain
// std::exception. UI thread only.
class BindableProperty : public IAppThemeListener
{
public:
    BindableProperty(const BindablePropertyType& type, const QString& name);
    ~BindableProperty() override;
    BindableProperty(const BindableProperty&) = delete;
    BindableProperty& operator=(const BindableProperty&) = delete;

    static BindableProperty* createColorPickerButton(const QString& name);
    static BindableProperty* createIconButton(const QString& name, const IconRenderer& renderer, bool checkable,
                                              const QKeySequence& shortcut);
    static BindableProperty* createTabButton(const QString& name, const QString& text, const IconRenderer& renderer,
                                             const QKeySequence& shortcut);
    static BindableProperty* createComboBox(const QString& name);
    static BindableProperty* createLineEdit(const QString& name, LineEditUnitType unit, int maxLength, double min,
                                            double max, int precision);
    static BindableProperty* createMultiLineEdit(const QString& name, int maxLength);
    static BindableProperty* createSlider(const QString& name, int min, int max);
    static BindableProperty* createToggleSwitch(const QString& name, const QString& offLabel, const QString& onLabel);
    // A plain panel button, not bound: the panel connects its clicked signal itself.
    static MyPropertyButton* createButton(const QString& name, const QString& text, bool checkable);

    // Editor-specific looks; a property of another kind is logged and left unchanged.
    static void setComboBoxOptions(BindableProperty* property, const QStringList& options);
    static void setSelected(BindableProperty* property, bool selected);

    QString boundName() const;
    BindablePropertyType boundType() const;
    void setBoundValue(const QVariant& value, bool notify);
    QVariant boundValue() const;
    void setBoundPropertyEnabled(bool enabled, bool clear);
    void setPropertyEventListener(IBindablePropertyEventListener* listener);
    QWidget* getWidget() const;
    void setBoundPropertyFocus(bool focus);
    bool boundPropertyFocus() const;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

private:
    // The editor while its widget exists, else null.
    IBindablePropertyImpl* impl() const;

    IBindablePropertyImpl* m_impl = nullptr;
    QPointer<QWidget> m_widget;
    QString m_name;
    BindablePropertyType m_type;
};

} // namespace orvale
