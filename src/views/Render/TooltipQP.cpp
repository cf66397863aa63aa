/*
 * Measures and paints a block of text lines with a filled, outlined box behind it. Setters just
 * store values; nothing is cached, so size and Draw split and measure the text again on each call.
 * Draw takes its box from size, so painting can also raise the kept width.
 */
#include "src/views/Render/TooltipQP.h"

#include "src/views/Render/TextQP.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <algorithm>

namespace orvale::qpainter {

void TooltipQP::SetPos(int x, int y)
{
    pos = QPoint(x, y);
}

void TooltipQP::SetText(const QString& newText)
{
    overlay = 1;
    text = newText;
}

void TooltipQP::SetTheme(const QString& family, int pointSize, QColor newTextColor, QColor newBackgroundColor)
{
    fontFamily = family;
    fontSize = pointSize;
    textColor = newTextColor;
    backgroundColor = newBackgroundColor;
}

void TooltipQP::KeepMaxWidth(bool keep, int width)
{
    keepMaxWidth = keep;
    maxWidth = width;
}

QStringList TooltipQP::Lines() const
{
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

QSize TooltipQP::size()
{
    int width = 0;
    int height = 0;
    for (const QString& line : Lines()) {
        const QSize lineSize = TextQP::GetTextSize(fontFamily, fontSize, line, true);
        height += lineSize.height();
        width = std::max(width, lineSize.width());
    }
    if (keepMaxWidth) {
        // The kept width only grows here: with maxWidth 80, a 60 pixel text reports 80, and a 95
        // pixel text raises it to 95 for later calls.
        maxWidth = std::max(maxWidth, width);
        width = maxWidth;
    }
    return QSize(width, height);
}

void TooltipQP::Draw(QPainter& painter)
{
    const QStringList lines = Lines();
    const int n = lines.size();
    painter.setFont(QFont(fontFamily, static_cast<int>(fontSize), -1, false));
    const QSize textSize = size();
    const QRect box(QPoint(pos.x() - 3, pos.y() - 3),
                    QPoint(pos.x() + textSize.width() + 2, pos.y() + textSize.height() + n + 1));
    painter.fillRect(box, backgroundColor);
    painter.setPen(textColor);
    painter.drawRects(&box, 1);
    int y = pos.y();
    for (const QString& line : lines) {
        y += TextQP::GetTextSize(fontFamily, fontSize, line, true).height();
        painter.drawText(QPointF(pos.x(), y), line);
        y += 1;
    }
}

} // namespace orvale::qpainter
