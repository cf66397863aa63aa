/*
 * Shows a bool as an icon button whose value is the button's own checked state, while hover and
 * selection only affect the look. Each change of value or look ends in updateIconState, which
 * picks the mode and has the renderer draw it, except setActive, which only stores the hover flag.
 * User clicks arrive through Qt's clicked signal, which setChecked does not emit, so values set by
 * the program are not mistaken for clicks.
 */
#include "src/views/GridControl/IconPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/IconPropertyImpl";

} // namespace

IconPropertyImpl::IconPropertyImpl(const QString& name) : IconPropertyImpl(name, BindablePropertyType::Icon)
{
}

IconPropertyImpl::IconPropertyImpl(const QString& name, BindablePropertyType type)
    : MyPropertyButton(nullptr)
    , IBindablePropertyImpl(type)
{
    CheckTextEmpty(name);
    setBoundName(name);
    setObjectName(name);
    setMinimumSize(16, 16);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Taken while the button is enabled, so that setBoundPropertyEnabled can restore it after
    // Qt::NoFocus.
    m_enabledFocusPolicy = focusPolicy();
    connect(this, &QAbstractButton::clicked, this, &IconPropertyImpl::onClicked);
    connect(this, &MyPropertyButton::focusGained, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant()); });
    connect(this, &MyPropertyButton::focusLost, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant()); });
}

void IconPropertyImpl::configure(const IconRenderer& renderer, bool checkable)
{
    // Passing the button's own renderer skips the copy and changes only the checkable flag.
    if (&renderer != &m_renderer)
        m_renderer = renderer;
    setCheckable(checkable);
}

void IconPropertyImpl::setSelected(bool selected)
{
    m_selected = selected;
    updateIconState(boundValue().toBool());
}

void IconPropertyImpl::updateIconState(bool on)
{
    QIcon::Mode mode = QIcon::Normal;
    if (m_selected)
        mode = QIcon::Selected;
    else if (!isEnabled())
        mode = QIcon::Disabled;
    else if (m_hovered)
        mode = QIcon::Active;
    // Without images for the current theme the renderer leaves the button as it is. When it does
    // draw, it also fixes the button's size to that of the image.
    m_renderer.drawIcon(this, mode, on ? QIcon::On : QIcon::Off);
    // The frame is removed only when there is an icon to show; a button without one keeps its
    // normal look.
    if (!icon().isNull())
        setStyleSheet(AppStyleFormatter::create(
            QStringLiteral("QPushButton"),
            {{QStringLiteral("border"), QStringLiteral("none")}, {QStringLiteral("background-color"), QStringLiteral("none")}}));
}

void IconPropertyImpl::setActive(bool hovered)
{
    m_hovered = hovered;
}

bool IconPropertyImpl::hasIconDefinitions() const
{
    // True only when the renderer holds images for both Day and Night.
    return m_renderer.hasDefinitions();
}

void IconPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool IconPropertyImpl::boundPropertyFocus() const
{
    return hasFocus();
}

QVariant IconPropertyImpl::boundValue() const
{
    return QVariant(isChecked());
}

void IconPropertyImpl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // The renderer must know the new theme before the redraw, since it picks its images by theme.
    m_renderer.onAppThemeChanged(theme);
    updateIconState(boundValue().toBool());
}

void IconPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_enabledFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // Clears without notifying, so the listener hears nothing of this reset.
        if (clear)
            setBoundValue(QVariant(false), false);
    }
    // Needed on every path, as the mode depends on isEnabled(), which setEnabled has just changed.
    updateIconState(boundValue().toBool());
}

QWidget* IconPropertyImpl::getWidget() const
{
    return const_cast<IconPropertyImpl*>(this);
}

bool IconPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // The type must be exactly bool: an int 1 or the string "true" is rejected, not converted.
    if (value.userType() != QMetaType::Bool) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Boolean is the expected type for this property"),
                                             SourceFile, "onSetBoundValue", __LINE__);
        return false;
    }
    setChecked(value.toBool());
    // Redrawn by hand because setChecked does not lead to onClicked.
    updateIconState(value.toBool());
    return true;
}

QVariant IconPropertyImpl::squish_display_value() const
{
    return squish_bound_value().toBool() ? QStringLiteral("ON") : QStringLiteral("OFF");
}

void IconPropertyImpl::squish_set_display_value(const QVariant& text)
{
    const QString upper = text.toString().toUpper();
    if (upper != QLatin1String("ON") && upper != QLatin1String("OFF")) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Label specified does not match label of OFF/ON"),
                                             SourceFile, "squish_set_display_value", __LINE__);
        return;
    }
    // A checked toggle given "off" compares false with true, differs and is clicked; given "on" it
    // is left alone. A plain button is clicked for either label. The click runs onClicked and so
    // is reported, but Qt ignores click() on a disabled button.
    if (!isCheckable() || (upper == QLatin1String("ON")) != squish_bound_value().toBool())
        click();
}

void IconPropertyImpl::enterEvent(QEvent* event)
{
    m_hovered = true;
    updateIconState(boundValue().toBool());
    MyPropertyButton::enterEvent(event);
}

void IconPropertyImpl::leaveEvent(QEvent* event)
{
    m_hovered = false;
    updateIconState(boundValue().toBool());
    MyPropertyButton::leaveEvent(event);
}

void IconPropertyImpl::onClicked(bool checked)
{
    // Qt has already flipped a toggle when clicked arrives, so the image and the reported value
    // both show the new state.
    updateIconState(checked);
    firePropertyEventListener(BoundPropertyEvent::ValueChanged, boundValue());
}

} // namespace orvale
