/*
 * Wraps one concrete editor behind a uniform handle: the constructor picks the editor class by
 * type, and later calls are forwarded to it. The factories that configure their editor share one
 * path: build the handle in a unique_ptr, cast its widget to the concrete class, set it up, then
 * release the handle to the caller. The constructor and the factories run inside guarded(), so
 * their failures are logged and rethrown in one form. m_widget doubles as the sign that m_impl is
 * still alive, so forwarded calls ask impl() first and do nothing, or return a default, once the
 * widget is gone.
 */
#include "src/views/GridControl/BindableProperty.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/ColorPickerPropertyImpl.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "src/views/GridControl/TabPropertyImpl.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"

#include <memory>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/BindableProperty";

// Runs a creation step; any std::exception is logged under the operation's name and
// replaced by a plain std::exception.
template <typename F>
auto guarded(const char* function, int line, F&& body) -> decltype(body())
{
    // A body returning void works too, because C++ lets a void function return a void expression.
    // Exceptions not derived from std::exception pass through unlogged.
    try {
        return body();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, function, line);
        // The original message stays in the log; the caller learns only that the step failed. A
        // constructor failure inside a factory passes two guards: it is logged first under
        // BindableProperty with its own text, then under the factory's name as the plain
        // exception.
        throw std::exception();
    }
}

// Creates the editor of a type; 7 and unknown values make a toggle switch.
IBindablePropertyImpl* createEditor(BindablePropertyType type, const QString& name)
{
    switch (type) {
    case BindablePropertyType::ColorPicker:
        return new ColorPickerPropertyImpl(name);
    case BindablePropertyType::Icon:
        return new IconPropertyImpl(name);
    case BindablePropertyType::Tab:
        return new TabPropertyImpl(name);
    case BindablePropertyType::ComboBox:
        return new ComboBoxPropertyImpl(name);
    case BindablePropertyType::LineEdit:
        return new LineEditPropertyImpl(name);
    case BindablePropertyType::MultiLineEdit:
        return new MultiLineEditPropertyImpl(name);
    case BindablePropertyType::Slider:
        return new SliderPropertyImpl(name);
    // ToggleSwitch (6) has no case of its own and lands here as well.
    default:
        return new ToggleSwitchPropertyImpl(name);
    }
}

// Reaches the concrete editor through its widget, which works because an editor is itself the
// widget it hands out. The result is null when the widget is gone or belongs to another class; a
// derived editor also matches its base class.
template <typename T>
T* editorAs(const BindableProperty& property)
{
    return qobject_cast<T*>(property.getWidget());
}

} // namespace

BindableProperty::BindableProperty(const BindablePropertyType& type, const QString& name)
    : m_name(name)
    , m_type(type)
{
    guarded("BindableProperty", __LINE__, [&] {
        m_impl = createEditor(type, name);
        // The check has to come before the next line, which dereferences the pointer.
        CheckAlloc(m_impl);
        m_widget = m_impl->getWidget();
    });
}

BindableProperty::~BindableProperty()
{
    // The widget may already be gone with a Qt parent (a list row's container).
    if (!m_widget.isNull())
        delete m_impl;
}

IBindablePropertyImpl* BindableProperty::impl() const
{
    // Qt nulls m_widget when the widget is destroyed, but m_impl keeps its old address. Using
    // m_impl without this test could therefore touch a deleted editor.
    return m_widget.isNull() ? nullptr : m_impl;
}

BindableProperty* BindableProperty::createColorPickerButton(const QString& name)
{
    // There is nothing to configure after construction, so no unique_ptr is needed to cover a
    // later failure.
    return guarded("createColorPickerButton", __LINE__,
                   [&] { return new BindableProperty(BindablePropertyType::ColorPicker, name); });
}

BindableProperty* BindableProperty::createIconButton(const QString& name, const IconRenderer& renderer, bool checkable,
                                                     const QKeySequence& shortcut)
{
    return guarded("createIconButton", __LINE__, [&] {
        // Holds the new property while it is being set up: if a later step throws, the handle is
        // deleted and takes its editor with it.
        std::unique_ptr<BindableProperty> property(new BindableProperty(BindablePropertyType::Icon, name));
        auto* button = editorAs<IconPropertyImpl>(*property);
        CheckAlloc(button);
        button->configure(renderer, checkable);
        // An empty key sequence means no shortcut, and the button's own setting is left alone.
        if (!shortcut.isEmpty())
            button->setShortcut(shortcut);
        // Ownership passes to the caller only here, after the last step that could throw.
        return property.release();
    });
}

BindableProperty* BindableProperty::createTabButton(const QString& name, const QString& text,
                                                    const IconRenderer& renderer, const QKeySequence& shortcut)
{
    return guarded("createTabButton", __LINE__, [&] {
        std::unique_ptr<BindableProperty> property(new BindableProperty(BindablePropertyType::Tab, name));
        // The cast names the tab class rather than its icon base because the configure() taking a
        // text and a renderer is called on the tab.
        auto* tab = editorAs<TabPropertyImpl>(*property);
        CheckAlloc(tab);
        tab->configure(text, renderer);
        if (!shortcut.isEmpty())
            tab->setShortcut(shortcut);
        return property.release();
    });
}

BindableProperty* BindableProperty::createComboBox(const QString& name)
{
    return guarded("createComboBox", __LINE__,
                   [&] { return new BindableProperty(BindablePropertyType::ComboBox, name); });
}

BindableProperty* BindableProperty::createLineEdit(const QString& name, LineEditUnitType unit, int maxLength,
                                                   double min, double max, int precision)
{
    return guarded("createLineEdit", __LINE__, [&] {
        std::unique_ptr<BindableProperty> property(new BindableProperty(BindablePropertyType::LineEdit, name));
        auto* edit = editorAs<LineEditPropertyImpl>(*property);
        CheckAlloc(edit);
        edit->setUnitType(unit);
        // A length of 0 or less is refused, while 1 is the smallest accepted. The throw happens
        // inside guarded(), so this text goes to the log, the half-configured property is deleted,
        // and the caller receives a plain std::exception.
        if (maxLength <= 0)
            throw std::logic_error("Max length must be greater than 0");
        edit->setMaxLength(maxLength);
        edit->setMin(min);
        edit->setMax(max);
        edit->setDisplayPrecision(precision);
        return property.release();
    });
}

BindableProperty* BindableProperty::createMultiLineEdit(const QString& name, int maxLength)
{
    return guarded("createMultiLineEdit", __LINE__, [&] {
        std::unique_ptr<BindableProperty> property(new BindableProperty(BindablePropertyType::MultiLineEdit, name));
        auto* edit = editorAs<MultiLineEditPropertyImpl>(*property);
        CheckAlloc(edit);
        edit->setMaxLength(maxLength);
        return property.release();
    });
}

BindableProperty* BindableProperty::createSlider(const QString& name, int min, int max)
{
    return guarded("createSlider", __LINE__, [&] {
        std::unique_ptr<BindableProperty> property(new BindableProperty(BindablePropertyType::Slider, name));
        auto* slider = editorAs<SliderPropertyImpl>(*property);
        CheckAlloc(slider);
        slider->configure(min, max);
        return property.release();
    });
}

BindableProperty* BindableProperty::createToggleSwitch(const QString& name, const QString& offLabel,
                                                       const QString& onLabel)
{
    return guarded("createToggleSwitch", __LINE__, [&] {
        std::unique_ptr<BindableProperty> property(new BindableProperty(BindablePropertyType::ToggleSwitch, name));
        auto* toggle = editorAs<ToggleSwitchPropertyImpl>(*property);
        CheckAlloc(toggle);
        toggle->configureToggleSwitch(offLabel, onLabel);
        return property.release();
    });
}

MyPropertyButton* BindableProperty::createButton(const QString& name, const QString& text, bool checkable)
{
    return guarded("createButton", __LINE__, [&] {
        // Both texts are checked before the button is allocated, so a check that throws leaves
        // nothing behind to delete.
        CheckTextEmpty(name);
        CheckTextEmpty(text);
        // The button starts without a parent and is not wrapped in a handle, so it belongs to the
        // caller until a Qt parent takes it.
        auto* button = new MyPropertyButton(nullptr);
        button->setObjectName(name);
        button->setText(text);
        button->setCheckable(checkable);
        return button;
    });
}

void BindableProperty::setComboBoxOptions(BindableProperty* property, const QStringList& options)
{
    // A null property, an editor of another kind and an editor whose widget is gone all end up as
    // a null combo, and share the one log entry below.
    auto* combo = property == nullptr ? nullptr : editorAs<ComboBoxPropertyImpl>(*property);
    if (combo == nullptr) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Non-combo box bindable property specified"),
                                             SourceFile, "setComboBoxOptions", __LINE__);
        return;
    }
    combo->setSelectableOptions(options);
}

void BindableProperty::setSelected(BindableProperty* property, bool selected)
{
    if (property != nullptr) {
        // A tab button is an icon button too, so it takes the selected look as well.
        if (auto* icon = editorAs<IconPropertyImpl>(*property)) {
            icon->setSelected(selected);
            return;
        }
        // A colour picker contains an icon button but is not one, so the cast above misses it and
        // it needs its own test.
        if (auto* picker = editorAs<ColorPickerPropertyImpl>(*property)) {
            picker->setSelected(selected);
            return;
        }
    }
    // Reached for a null property, a vanished widget or any other kind of editor. The error is
    // logged but not thrown, so the caller carries on.
    DuskwingLogger::instance()->logStdEx(
        std::logic_error("Selected look requested of a property that is neither an icon button nor a colour picker"),
        SourceFile, "setSelected", __LINE__);
}

QString BindableProperty::boundName() const
{
    // The name given at construction stands in once the editor is gone, so the handle can still be
    // identified.
    return impl() != nullptr ? impl()->boundName() : m_name;
}

BindablePropertyType BindableProperty::boundType() const
{
    return impl() != nullptr ? impl()->boundType() : m_type;
}

void BindableProperty::setBoundValue(const QVariant& value, bool notify)
{
    // notify is handed on as it is; a grid passes false for model values so that they are not
    // reported back to the model.
    if (auto* e = impl())
        e->setBoundValue(value, notify);
}

QVariant BindableProperty::boundValue() const
{
    return impl() != nullptr ? impl()->boundValue() : QVariant();
}

void BindableProperty::setBoundPropertyEnabled(bool enabled, bool clear)
{
    auto* e = impl();
    if (e == nullptr)
        return;
    // Three of the four combinations go straight through: enabling with or without clear, and
    // disabling without clear. Only disabling with clear, (false, true), takes the muted path
    // below.
    if (enabled || !clear) {
        e->setBoundPropertyEnabled(enabled, clear);
        return;
    }
    // Clearing returns the editor to its neutral value without reporting it: an editor
    // whose clear moves its widget (the slider) would otherwise send that value to the
    // model, into the entity that was selected last.
    e->setIsPropertyBeingSet(true);
    e->setBoundPropertyEnabled(enabled, clear);
    // The flag must be lowered again, or the editor would go on treating later user changes as
    // values being set from outside.
    e->setIsPropertyBeingSet(false);
}

void BindableProperty::setPropertyEventListener(IBindablePropertyEventListener* listener)
{
    if (auto* e = impl())
        e->setPropertyEventListener(listener);
}

QWidget* BindableProperty::getWidget() const
{
    // Null once the widget has been destroyed. The handle keeps ownership, so the caller must not
    // delete the result while the handle still exists.
    return m_widget.data();
}

void BindableProperty::setBoundPropertyFocus(bool focus)
{
    if (auto* e = impl())
        e->setBoundPropertyFocus(focus);
}

bool BindableProperty::boundPropertyFocus() const
{
    // The null test comes first, so a vanished editor simply counts as not focused.
    return impl() != nullptr && impl()->boundPropertyFocus();
}

void BindableProperty::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    if (auto* e = impl())
        e->onAppThemeChanged(theme);
}

} // namespace orvale
