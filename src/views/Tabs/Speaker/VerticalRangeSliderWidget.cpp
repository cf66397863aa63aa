/*
 * Draws a vertical bar with two handles and turns drags and wheel movement into a low and a high
 * value. handleTop places a value on screen, with the maximum at the top; mouseMoveEvent goes the
 * other way, using the grab flags and offset that mousePressEvent set. Value changes end in
 * storeLowValue or storeHighValue, which emit the signals and repaint when the value really
 * differs. Both values are limited to the range, but the setters do not compare them with each
 * other.
 */
#include "src/views/Tabs/Speaker/VerticalRangeSliderWidget.h"

#include "acoustics/math/MathUtil.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvale {

namespace {

// One wheel notch (120 eighths of a degree) shifts the range by three units.
constexpr int kWheelDeltaPerUnit = 40;

} // namespace

VerticalRangeSliderWidget::VerticalRangeSliderWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

// The travel of a handle's top edge: a height of 200 with margins of 10 and a handle of 20 leaves
// 160. In a very small widget the result can be zero or negative.
int VerticalRangeSliderWidget::validHeight() const
{
    return height() - 2 * m_margin - m_handleHeight;
}

int VerticalRangeSliderWidget::handleTop(double value) const
{
    // An empty range puts every handle at the bottom.
    double fraction = 0.0;
    if (!math::IsEqual(m_maximum, m_minimum))
        fraction = (value - m_minimum) / (m_maximum - m_minimum);
    // With a range of 0 to 100, a margin of 10 and a travel of 160, the value 75 gives 10 + 160 *
    // 0.25 = 50.
    return static_cast<int>(m_margin + validHeight() * (1.0 - fraction));
}

QRect VerticalRangeSliderWidget::handleRect(int y) const
{
    return QRect(0, y, m_handleLength, m_handleHeight);
}

QRect VerticalRangeSliderWidget::lowHandleRect() const
{
    return handleRect(handleTop(m_lowValue));
}

QRect VerticalRangeSliderWidget::topHandleRect() const
{
    return handleRect(handleTop(m_highValue));
}

QRect VerticalRangeSliderWidget::getBackgroundRect() const
{
    return QRect((width() - m_barWidth) / 2, 0, m_barWidth, height());
}

QSize VerticalRangeSliderWidget::minimumSizeHint() const
{
    // At this height validHeight() comes to one handle height, so the handles can still move.
    return QSize(m_handleLength, 2 * (m_margin + m_handleHeight));
}

double VerticalRangeSliderWidget::limited(double value) const
{
    // Written so that a NaN ends at the minimum.
    return std::max(m_minimum, std::min(m_maximum, value));
}

// Expects a value already limited. The early return also ends feedback: a slot that sets the same
// value again causes no further signal.
void VerticalRangeSliderWidget::storeLowValue(double value)
{
    if (math::IsEqual(value, m_lowValue))
        return;
    m_lowValue = value;
    emit valuesChanged(m_lowValue, m_highValue);
    emit lowValueChanged(m_lowValue);
    update();
}

void VerticalRangeSliderWidget::storeHighValue(double value)
{
    if (math::IsEqual(value, m_highValue))
        return;
    m_highValue = value;
    emit valuesChanged(m_lowValue, m_highValue);
    emit highValueChanged(m_highValue);
    update();
}

// Limits to the range but not to the high value; the caller keeps the two in order.
void VerticalRangeSliderWidget::setFirstValue(double value)
{
    storeLowValue(limited(value));
}

void VerticalRangeSliderWidget::setSecondValue(double value)
{
    storeHighValue(limited(value));
}

void VerticalRangeSliderWidget::shiftValues(double increment)
{
    // The step is cut so that neither end leaves the range and their distance stays: with 20 and
    // 95 in 0 to 100, a step of 10 becomes 5 and gives 25 and 100.
    increment = std::max(m_minimum - m_lowValue, std::min(m_maximum - m_highValue, increment));
    storeLowValue(limited(m_lowValue + increment));
    storeHighValue(limited(m_highValue + increment));
}

void VerticalRangeSliderWidget::setMinimum(double value)
{
    // To reach a range wholly above the old one, set the maximum first: with 0 to 100, a minimum
    // of 120 is ignored.
    if (std::isnan(value) || value > m_maximum)
        return;
    m_minimum = value;
    if (m_lowValue < value)
        storeLowValue(std::min(value, m_maximum));
    if (m_highValue < value)
        storeHighValue(std::min(value, m_maximum));
    emit rangeChanged(m_minimum, m_maximum);
    update();
}

void VerticalRangeSliderWidget::setMaximum(double value)
{
    if (std::isnan(value) || value < m_minimum)
        return;
    m_maximum = value;
    if (m_highValue > value)
        storeHighValue(std::max(value, m_minimum));
    if (m_lowValue > value)
        storeLowValue(std::max(value, m_minimum));
    emit rangeChanged(m_minimum, m_maximum);
    update();
}

void VerticalRangeSliderWidget::setHandleEdgeDimensions(int length, int height)
{
    m_handleLength = length;
    m_handleHeight = height;
}

void VerticalRangeSliderWidget::setSliderBarHeight(int value)
{
    // Measured across the widget, as the width of the upright bar.
    m_barWidth = value;
}

void VerticalRangeSliderWidget::setHandleHoverStates(bool low, bool high)
{
    // A drag keeps its closed hand wherever the pointer goes.
    if (cursor().shape() != Qt::ClosedHandCursor)
        setCursor(low || high ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // Called on every pointer move: repaint only when a handle's look changes.
    if (low == m_lowHovered && high == m_highHovered)
        return;
    m_lowHovered = low;
    m_highHovered = high;
    update();
}

void VerticalRangeSliderWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect background = getBackgroundRect();

    QPen trackPen(QColor(Qt::gray), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(trackPen);
    painter.setRenderHint(QPainter::Qt4CompatiblePainting);
    painter.setBrush(QColor(208, 208, 208));
    painter.drawRoundedRect(background, 1.0, 1.0);

    painter.setPen(QPen(QColor(Qt::darkGray), 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(lowHandleRect(), 2.0, 2.0);
    painter.drawRoundedRect(topHandleRect(), 2.0, 2.0);

    // The selected range, drawn over the middle of the handles.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double top = topHandleRect().top() - 0.5;
    const double bottom = lowHandleRect().top() + m_handleHeight + 0.5;
    painter.fillRect(QRectF(background.x(), top, background.width(), bottom - top), m_rangeColor);
}

void VerticalRangeSliderWidget::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->pos();
    // The high handle is tested first, so it wins where the two overlap, and one press grabs at
    // most one of them.
    m_highGrabbed = topHandleRect().contains(pos);
    m_lowGrabbed = !m_highGrabbed && lowHandleRect().contains(pos);
    setCursor(Qt::ClosedHandCursor);
    if (m_highGrabbed || m_lowGrabbed) {
        const QRect handle = m_highGrabbed ? topHandleRect() : lowHandleRect();
        // For a handle the offset is the pointer's distance from the handle's centre; for the bar
        // it is the pointer's y itself. mouseMoveEvent relies on this difference.
        m_grabOffset = static_cast<int>(pos.y() - (handle.top() + m_handleHeight / 2.0));
    } else {
        m_barGrabbed = true;
        m_grabOffset = pos.y();
    }
}

void VerticalRangeSliderWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    const bool overHigh = topHandleRect().contains(pos);
    const bool overLow = !overHigh && lowHandleRect().contains(pos);
    setHandleHoverStates(overLow, overHigh);

    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double t = pos.y() - m_grabOffset;
    const double r = m_maximum - m_minimum;
    const int valid = validHeight();

    if (m_lowGrabbed || m_highGrabbed) {
        // A widget too small to show a handle travel moves nothing.
        if (valid <= 0)
            return;
        if (m_lowGrabbed) {
            // Used once the dragged handle has passed the high one. Otherwise, with a range of 0
            // to 100, margin 10, handle 20 and travel 160, t = 94 gives 100 * (1 - 80 / 160) = 50.
            double value = m_highValue;
            if (t + m_handleHeight / 2.0 >= topHandleRect().top())
                value = m_minimum + r * (1.0 - (t - m_margin - m_handleHeight / 5.0) / valid);
            storeLowValue(limited(std::trunc(value)));
        } else {
            double value = m_lowValue;
            if (t <= lowHandleRect().top() + 1.5 * m_handleHeight)
                value = m_minimum + r * (1.0 - (t - m_margin - m_handleHeight / 5.0 - m_handleHeight) / valid);
            storeHighValue(limited(std::trunc(value)));
        }
        return;
    }

    if (!m_barGrabbed)
        return;
    const double product = (m_grabOffset - pos.y()) * r;
    // With a range of 100 over a travel of 160, 1 pixel up gives 0.625, truncated to 0, and 2
    // pixels give 1.25, so one step.
    const double steps = (product == 0.0 || valid == 0) ? 0.0 : std::trunc(product / valid);
    bool blocked = false;
    if (steps >= 0.0) {
        if (!math::IsEqual(m_highValue, m_maximum))
            shiftValues(steps);
    } else if (!math::IsEqual(m_lowValue, m_minimum)) {
        shiftValues(steps);
    } else {
        blocked = true;
    }
    // The reference point stays put while steps is 0, so slow moves add up. At the lower end it
    // follows the pointer, so that turning back takes effect without retracing the excess.
    if (steps != 0.0 || blocked)
        m_grabOffset = pos.y();
}

void VerticalRangeSliderWidget::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    // Nothing grabbed: the press came without the left button.
    if (!m_lowGrabbed && !m_highGrabbed && !m_barGrabbed)
        emit clicked();
    m_lowGrabbed = false;
    m_highGrabbed = false;
    m_barGrabbed = false;
    setCursor(Qt::OpenHandCursor);
}

// Qt sends this in place of the second press, so nothing is grabbed and the release that follows
// emits clicked().
void VerticalRangeSliderWidget::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    emit doubleClicked();
}

void VerticalRangeSliderWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHandleHoverStates(false, false);
    setCursor(Qt::ArrowCursor);
}

void VerticalRangeSliderWidget::wheelEvent(QWheelEvent* event)
{
    // The Qt 4 style delta: the larger of the two wheel directions.
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    // Accepted even when the range is at its end, so that a scrolling parent does not take over
    // the wheel there.
    event->accept();
    if (delta > -kWheelDeltaPerUnit && math::IsEqual(m_highValue, m_maximum))
        return;
    if (delta <= -kWheelDeltaPerUnit && math::IsEqual(m_lowValue, m_minimum))
        return;
    // Integer division: -120 gives -3, while a delta of 30 gives 0 and shifts nothing.
    shiftValues(delta / kWheelDeltaPerUnit);
}

void VerticalRangeSliderWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_rangeColor = isEnabled() ? m_enabledColor : m_disabledColor;
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace orvale
