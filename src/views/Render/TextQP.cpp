/*
 * Stores text labels with the settings current at the time and paints them in the order they were
 * added. Draw measures boxed labels with GetTextSize, so the font built there and the one used for
 * painting must stay the same.
 */
#include "src/views/Render/TextQP.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace orvale::qpainter {

QSize TextQP::GetTextSize(const QString& fontFamily, double pointSize, const QString& text, bool tight)
{
    // The cast drops fractions: 12.9 points becomes 12.
    const QFontMetrics metrics(QFont(fontFamily, static_cast<int>(pointSize), -1, false));
    if (tight)
        return metrics.tightBoundingRect(text).size();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void TextQP::AddText(int x, int y, const QString& text)
{
    items.push_back(TextItem{fontFamily, text, fontSize, opacity, color, x, y, boxed});
}

void TextQP::Draw(QPainter& painter)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TextItem& item : items) {
        if (item.boxed) {
            const QSize size = GetTextSize(item.fontFamily, item.pointSize, item.text, false);
            // Each channel moves half the range and wraps round, so (255, 0, 255) gives (127, 128,
            // 127).
            painter.setPen(QColor((item.color.red() + 128) % 256, (item.color.green() + 128) % 256,
                                  (item.color.blue() + 128) % 256));
            // QRect includes both corner points, hence the -1: a height of 20 at y = 100 covers
            // rows 80 to 99.
            const QRect box(QPoint(item.x, item.y - size.height()),
                            QPoint(item.x + size.width() - 1, item.y - 1));
            painter.drawRects(&box, 1);
        }
        painter.setPen(item.color);
        painter.setFont(QFont(item.fontFamily, static_cast<int>(item.pointSize), -1, false));
        painter.setOpacity(item.opacity);
        painter.drawText(QPointF(item.x, item.y), item.text);
    }
}

} // namespace orvale::qpainter
