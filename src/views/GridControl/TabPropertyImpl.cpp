/*
 * Drives a tab button in one of two forms. Without icon definitions it is a text tab whose look is
 * a style sheet, rebuilt from the active state and the theme flag after a click, a bound value or
 * a theme change. With icon definitions, theme changes and bound values go to the icon base class
 * instead.
 */
#include "src/views/GridControl/TabPropertyImpl.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/TabPropertyImpl";

} // namespace

TabPropertyImpl::TabPropertyImpl(const QString& name) : IconPropertyImpl(name, BindablePropertyType::Tab)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCheckable(true);
    setMinimumWidth(200);
    // Qt has already toggled the checked state when clicked arrives, so the style and the reported
    // value both show the new state.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        setActiveTab(checked);
        firePropertyEventListener(BoundPropertyEvent::ValueChanged, boundValue());
    });
    setBoundValue(QVariant(false), false);
}

void TabPropertyImpl::configure(const QString& label, const IconRenderer& renderer)
{
    setText(label);
    // A renderer without definitions leaves the button a text tab; the label is set in either
    // case.
    if (renderer.hasDefinitions())
        IconPropertyImpl::configure(renderer, false);
}

// Changes only the look, not the checked state, which the caller must keep in step. A button that
// is not checkable is never drawn as active. The second rule styles the keyboard focus.
void TabPropertyImpl::setActiveTab(bool active)
{
    const bool bold = active && isCheckable();
    const QString family = bold ? QStringLiteral("\"Montserrat Bold\"") : QStringLiteral("\"Montserrat\"");
    setStyleSheet(
        AppStyleFormatter::create(
            QStringLiteral("QPushButton"),
            {{QStringLiteral("border"), QStringLiteral("none")},
             {QStringLiteral("border-radius"), QStringLiteral("0px")},
             {QStringLiteral("background-color"), m_light ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")},
             {QStringLiteral("color"), m_light ? QStringLiteral("#242424") : QStringLiteral("#F8F8F8")},
             {QStringLiteral("font-size"), QStringLiteral("16px")},
             {QStringLiteral("font-family"), family},
             {QStringLiteral("text-decoration"), bold ? QStringLiteral("underline") : QStringLiteral("none")}})
        + AppStyleFormatter::create(
            QStringLiteral("QPushButton:focus"),
            {{QStringLiteral("outline"), m_light ? QStringLiteral("1px solid #000000") : QStringLiteral("1px solid #FFFFFF")},
             {QStringLiteral("outline-style"), QStringLiteral("outset")},
             {QStringLiteral("outline-radius"), QStringLiteral("0px")},
             {QStringLiteral("border"), QStringLiteral("none")}}));
}

void TabPropertyImpl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    if (hasIconDefinitions()) {
        IconPropertyImpl::onAppThemeChanged(theme);
        return;
    }
    // The colours are written into the style sheet as fixed values, so a new theme shows only once
    // the sheet is rebuilt.
    m_light = theme == UiTypes::Day;
    setActiveTab(boundValue().toBool());
}

bool TabPropertyImpl::onSetBoundValue(const QVariant& value)
{
    if (hasIconDefinitions())
        return IconPropertyImpl::onSetBoundValue(value);
    // Only a real bool is accepted; the text "true" is refused and the tab stays as it was.
    if (value.userType() != QMetaType::Bool) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Boolean is the expected type for this property"),
                                             SourceFile, "onSetBoundValue", __LINE__);
        return false;
    }
    setActiveTab(value.toBool());
    // setChecked does not emit clicked, so a value set here does not run the click handler.
    setChecked(value.toBool());
    return true;
}

void TabPropertyImpl::squish_set_display_value(const QVariant&)
{
    click();
}

QVariant TabPropertyImpl::squish_display_value() const
{
    return squish_bound_value();
}

} // namespace orvale
