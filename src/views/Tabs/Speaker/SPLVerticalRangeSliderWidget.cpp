/*
 * Paints a vertical SPL colour scale with two handles and nine level labels. Two inverse mappings
 * between a level and a pixel row do the work: the labels go from level to row, the gradient from
 * row to level, and both read the range and margin held by the base class. Each paint rebuilds the
 * labels first, because their rows and colours depend on the range, the height and the lower
 * handle.
 */
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"

#include "acoustics/math/MathUtil.h"

#include <QPainter>

#include <cmath>
#include <utility>

namespace orvale {

namespace {

// Pixels below the scale that show no level of their own.
constexpr int kScaleFootHeight = 10;
constexpr int kLabelCount = 9;

} // namespace

SPLVerticalRangeSliderWidget::SPLVerticalRangeSliderWidget(QWidget* parent)
    : VerticalRangeSliderWidget(parent), m_labelFont(QStringLiteral("Montserrat Bold"), 8, QFont::Bold)
{
}

int SPLVerticalRangeSliderWidget::scaleTop() const
{
    return m_margin;
}

int SPLVerticalRangeSliderWidget::scaleBottom() const
{
    return height() - kScaleFootHeight - 2 * m_margin;
}

// Levels outside the range land on the nearer end. Rows grow downwards, so the maximum maps to the
// top: in a range of 36 to 132, level 84 is 48/96 of the way up, halfway. The equality test keeps
// an empty range from dividing by zero and gives the middle instead.
double SPLVerticalRangeSliderWidget::SPLToHeight(double spl) const
{
    const double top = scaleTop();
    const double bottom = scaleBottom();
    if (spl < m_minimum)
        return bottom;
    if (spl > m_maximum)
        return top;
    if (math::IsEqual(m_maximum, m_minimum))
        return (bottom + top) / 2.0;
    return bottom + (spl - m_minimum) * (top - bottom) / (m_maximum - m_minimum);
}

double SPLVerticalRangeSliderWidget::HeightToSPL(double y) const
{
    const double top = scaleTop();
    const double bottom = scaleBottom();
    if (y < top)
        return m_maximum;
    if (y > bottom)
        return m_minimum;
    if (top == bottom)
        return (m_maximum + m_minimum) / 2.0;
    return m_maximum + (y - top) * (m_minimum - m_maximum) / (bottom - top);
}

void SPLVerticalRangeSliderWidget::MakeLabels()
{
    // Truncated to whole dB: 36 to 132 gives 96 * 0.125 = 12 and labels 132, 120 down to 36. A
    // range of 100 also gives 12, so its last label stands 4 dB above the minimum.
    const int step = static_cast<int>((m_maximum - m_minimum) * 0.125);
    const int lowHandleTop = lowHandleRect().top();
    m_labels.clear();
    for (int k = 0; k < kLabelCount; ++k) {
        Label label;
        label.value = m_maximum - k * step;
        label.y = SPLToHeight(label.value);
        label.text = QString::number(label.value);
        // Labels on the dark colours below the lower handle are drawn light.
        label.light = label.y - m_handleHeight + m_margin >= lowHandleTop;
        m_labels.push_back(std::move(label));
    }
}

void SPLVerticalRangeSliderWidget::setColorFunction(std::function<QColor(double)> colorFunction)
{
    m_colorFunction = std::move(colorFunction);
}

void SPLVerticalRangeSliderWidget::setLabelFont(const QFont& font)
{
    m_labelFont = font;
}

void SPLVerticalRangeSliderWidget::DrawBackgroundGradient(QPainter* painter)
{
    const QRect background = getBackgroundRect();
    // The rows below the end of the scale are painted too; HeightToSPL returns the minimum there,
    // so the foot takes that colour.
    for (int i = m_margin; i <= height() - m_margin - 1; ++i) {
        const QColor color = m_colorFunction ? m_colorFunction(HeightToSPL(i)) : QColor(255, 0, 255);
        painter->setPen(color);
        painter->drawLine(background.left(), i, background.right(), i);
    }

    painter->setPen(QPen(QColor(Qt::gray), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Qt4CompatiblePainting);
    painter->drawRoundedRect(background, 1.0, 1.0);
}

void SPLVerticalRangeSliderWidget::paintEvent(QPaintEvent* /*event*/)
{
    MakeLabels();
    QPainter painter(this);
    DrawBackgroundGradient(&painter);

    painter.setPen(QPen(QColor(Qt::darkGray), 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    const auto handleFill = [](bool active) { return active ? QColor(250, 250, 250) : QColor(215, 215, 215); };
    painter.setBrush(handleFill(m_lowHovered || m_lowGrabbed));
    painter.drawRoundedRect(lowHandleRect(), 2.0, 2.0);
    painter.setBrush(handleFill(m_highHovered || m_highGrabbed));
    painter.drawRoundedRect(topHandleRect(), 2.0, 2.0);

    painter.setFont(m_labelFont);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Label& label : m_labels) {
        painter.setPen(label.light ? QColor(Qt::white) : QColor(Qt::black));
        const int y = static_cast<int>(std::floor(label.y));
        painter.drawText(QRect(QPoint(0, y), QPoint(21, y + 9)), Qt::AlignCenter, label.text);
    }
}

} // namespace orvale
