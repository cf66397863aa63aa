/*
 * Implements an on/off switch as a checkable button that paints itself. The checked state is the
 * bound value, while the knob position is a separate offset that an animation moves after the
 * state has changed. A click reports the change and queues the animation; a bound value sets the
 * state and queues the same animation without passing through the click handler. The labels decide
 * the form: the exact texts "OFF" and "ON" give a sliding knob, other labels a two-part switch
 * with the texts inside.
 */
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPropertyAnimation>
#include <QTimer>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/ToggleSwitchPropertyImpl";
const QString kOffLabel = QStringLiteral("OFF");
const QString kOnLabel = QStringLiteral("ON");

} // namespace

ToggleSwitchPropertyImpl::ToggleSwitchPropertyImpl(const QString& name)
    : MyPropertyButton(nullptr)
    , IBindablePropertyImpl(BindablePropertyType::ToggleSwitch)
    , m_animation(new QPropertyAnimation(this, "offset", this))
{
    CheckTextEmpty(name);
    setObjectName(name);
    setBoundName(name);
    // Replaces the minimum height of 30 set by the MyPropertyButton constructor.
    setMinimumHeight(20);
    setFixedHeight(20);
    setMaximumHeight(20);
    setFixedWidth(35);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Qt emits clicked for user clicks and click(), but not for setChecked. The zero timer lets
    // the current event finish before the animation starts, and with this as its context it is
    // dropped if the switch is destroyed first.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        QTimer::singleShot(0, this, [this, checked] { doAnimation(checked); });
        firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant(checked));
    });
    connect(this, &MyPropertyButton::focusLost, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant()); });
    connect(this, &MyPropertyButton::focusGained, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant()); });
    setFocusPolicy(Qt::TabFocus);
    m_savedFocusPolicy = Qt::TabFocus;
    setBoundValue(false, false);
    // Puts the knob straight at its off position, the same place where doAnimation(false) ends.
    setOffset(m_knobSize / 2);
    m_knobHeight = m_knobSize / 2;
}

ToggleSwitchPropertyImpl::~ToggleSwitchPropertyImpl() = default;

// Both labels are checked before either is stored, so a refused call leaves the old pair in place.
void ToggleSwitchPropertyImpl::configureToggleSwitch(const QString& offLabel, const QString& onLabel)
{
    if (offLabel.isEmpty())
        throw std::logic_error("OFF label was empty");
    if (onLabel.isEmpty())
        throw std::logic_error("ON label was empty");
    m_offLabel = offLabel;
    m_onLabel = onLabel;
    // The comparison is case-sensitive: "Off" and "On" count as custom labels and get the taller,
    // stretching form.
    if (offLabel != kOffLabel && onLabel != kOnLabel) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setMinimumHeight(24);
        setFixedHeight(24);
        setMaximumHeight(24);
        // Lifts the fixed width of 35 from the constructor; otherwise the expanding policy could
        // not widen the switch.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool ToggleSwitchPropertyImpl::isOffOnToggle() const
{
    return m_offLabel == kOffLabel && m_onLabel == kOnLabel;
}

void ToggleSwitchPropertyImpl::setOffset(int offset)
{
    m_offset = offset;
    update();
}

bool ToggleSwitchPropertyImpl::onSetBoundValue(const QVariant& value)
{
    if (value.userType() != QMetaType::Bool) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Boolean is the expected type for this property"),
                                             SourceFile, "onSetBoundValue", __LINE__);
        return false;
    }
    const bool on = value.toBool();
    // Setting the value it already has succeeds without starting the animation again.
    if (on == isChecked())
        return true;
    setChecked(on);
    QTimer::singleShot(0, this, [this, on] { doAnimation(on); });
    return true;
}

QVariant ToggleSwitchPropertyImpl::boundValue() const
{
    return QVariant(isChecked());
}

void ToggleSwitchPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool ToggleSwitchPropertyImpl::boundPropertyFocus() const
{
    return hasFocus();
}

// When disabling with clear, the switch also goes to off. The final call passes the current theme
// back in, which keeps the theme and schedules a repaint, as the enabled state decides the
// opacity.
void ToggleSwitchPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        if (clear)
            setBoundValue(false, false);
    }
    onAppThemeChanged(m_lightTheme ? UiTypes::Day : UiTypes::Night);
}

void ToggleSwitchPropertyImpl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    m_lightTheme = theme == UiTypes::Day;
    update();
}

QWidget* ToggleSwitchPropertyImpl::getWidget() const
{
    return const_cast<ToggleSwitchPropertyImpl*>(this);
}

// Labels are compared in upper case, so "on" matches "ON". The switch is clicked only if its state
// differs from the one asked for: "on" turns an off switch on and does nothing to one already on.
// Going through click() reports the change as a user's click would.
void ToggleSwitchPropertyImpl::squish_set_display_value(const QVariant& value)
{
    const QString label = value.toString().toUpper();
    const bool isOff = label == m_offLabel.toUpper();
    const bool isOn = label == m_onLabel.toUpper();
    if (!isOff && !isOn) {
        DuskwingLogger::instance()->logStdEx(
            std::logic_error("Label specified does not match label of OFF/ON switch of the toggle property"),
            SourceFile, "squish_set_display_value", __LINE__);
        return;
    }
    if ((isChecked() && isOff) || (!isChecked() && isOn))
        click();
}

QVariant ToggleSwitchPropertyImpl::squish_display_value() const
{
    return QVariant(isChecked() ? m_onLabel : m_offLabel);
}

// Switching on starts from the off position and ends at a point taken from the width at this
// moment, which is why a stretched switch works too. Switching off starts from wherever the knob
// was last drawn.
void ToggleSwitchPropertyImpl::doAnimation(bool on)
{
    if (on) {
        m_animation->setStartValue(m_knobSize / 2);
        m_animation->setEndValue(width() - m_knobSize);
    } else {
        m_animation->setStartValue(m_offset);
        m_animation->setEndValue(m_knobSize / 2);
    }
    m_animation->setDuration(120);
    // The same animation object is used for each change, so it must survive its end; deleting it
    // when stopped would leave m_animation dangling.
    m_animation->start(QAbstractAnimation::KeepWhenStopped);
}

// The base class is not called, so nothing of the normal push button is drawn.
void ToggleSwitchPropertyImpl::paintEvent(QPaintEvent* event)
{
    if (isOffOnToggle())
        paintOffOnToggle();
    else
        paintLabeledToggle();
    if (event != nullptr)
        event->accept();
}

void ToggleSwitchPropertyImpl::paintOffOnToggle()
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QColor focusColour(m_lightTheme ? "#000000" : "#FFFFFF");
    if (hasFocus()) {
        painter.setPen(focusColour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0, 0, width(), height()), 12, 12, Qt::AbsoluteSize);
        // Without this reset the track and the knob would get the focus outline as well.
        painter.setPen(Qt::NoPen);
    }
    QColor track;
    if (isChecked())
        track = QColor(m_lightTheme ? "#575757" : "#cccccc");
    else
        track = QColor(m_lightTheme ? "#e0e0e0" : "#3b3b3b");
    painter.setBrush(track);
    // With focus the track shrinks by one pixel on each side, from 35 x 20 to 33 x 18, so the
    // outline stays visible around it.
    const QRectF trackRect = hasFocus() ? QRectF(1, 1, width() - 2, height() - 2) : QRectF(0, 0, width(), height());
    painter.drawRoundedRect(trackRect, 12, 12, Qt::AbsoluteSize);
    painter.setBrush(QColor(m_lightTheme ? "#FFFFFF" : "#000000"));
    const double side = height() - 4;
    // The diameter comes from the height: 20 - 4 = 16, which leaves 2 pixels above and below. In
    // the off position the offset is half the knob size, so for an even size the terms cancel and
    // the knob starts 3 pixels from the left edge.
    painter.drawEllipse(QRectF(m_offset - m_knobSize * 0.5 + 3, m_knobHeight - m_knobSize * 0.5 + 2, side, side));
}

// Draws the off label in the left half and the on label in the right. The knob offset is not used
// here, so the highlighted half changes at once instead of sliding.
void ToggleSwitchPropertyImpl::paintLabeledToggle()
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    const double w = width();
    const double h = height();
    if (hasFocus()) {
        // The focus pen stays set for the track.
        painter.setPen(QColor(m_lightTheme ? "#000000" : "#FFFFFF"));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0, 0, w, h), 12, 12, Qt::AbsoluteSize);
    }
    painter.setBrush(QColor(m_lightTheme ? "#e0e0e0" : "#3d3d3d"));
    painter.drawRoundedRect(QRectF(0, 0, w, h), 12, 12, Qt::AbsoluteSize);

    const QColor inactive(m_lightTheme ? "#aaaaaa" : "#777777");
    const QColor active(m_lightTheme ? "#F8F8F8" : "#000000");
    const QColor thumb(m_lightTheme ? "#575757" : "#cccccc");
    const QRectF left(0, 0, w / 2, h);
    const QRectF right(w / 2, 0, w / 2, h);
    // Rectangle and label are chosen by the same state and must stay paired. At a width of 200 and
    // checked, the selected part is 100 to 200 with the on label.
    const QRectF& selected = isChecked() ? right : left;
    const QRectF& other = isChecked() ? left : right;
    const QString& selectedLabel = isChecked() ? m_onLabel : m_offLabel;
    const QString& otherLabel = isChecked() ? m_offLabel : m_onLabel;

    painter.setPen(inactive);
    painter.drawText(other, Qt::AlignCenter, otherLabel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    // The highlight must come before the selected label, which it would otherwise cover.
    painter.drawRoundedRect(selected, 12, 12, Qt::AbsoluteSize);
    painter.setPen(active);
    painter.drawText(selected, Qt::AlignCenter, selectedLabel);
}

} // namespace orvale
