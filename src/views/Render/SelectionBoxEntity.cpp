/*
 * Paints a selection rectangle from two opposite corners held in widget coordinates. The
 * constructor registers one overlay geometry whose callback leads back to Paint, so the corners
 * and colour are read at paint time and a setter only has to store its value and mark the entity
 * dirty.
 */
#include "src/views/Render/SelectionBoxEntity.h"

#include "src/views/Render/GeometryQP.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPointer>

namespace orvale::view {

SelectionBoxEntity::SelectionBoxEntity(const std::string& name)
    : Entity(name)
{
    auto geometry = std::make_shared<qpainter::GeometryQP>();
    geometry->overlay = 1;
    // The geometry may outlive the box in a hit point or adorner; it then paints nothing.
    geometry->drawCallback = [box = QPointer<SelectionBoxEntity>(this)](QPainter& painter) {
        if (box)
            box->Paint(painter);
    };
    m_geometries.push_back(geometry);
    MarkDirty();
}

void SelectionBoxEntity::setStartPt(QPoint point)
{
    m_startPt = point;
    MarkDirty();
}

void SelectionBoxEntity::setEndPt(QPoint point)
{
    m_endPt = point;
    MarkDirty();
}

void SelectionBoxEntity::setColor(QColor color)
{
    m_color = color;
    MarkDirty();
}

void SelectionBoxEntity::Paint(QPainter& painter) const
{
    if (m_endPt.isNull())
        return;
    QPen pen(m_color);
    // Qt measures dash patterns in pen widths, so this one-pixel pen draws 12 pixels and skips 4.
    pen.setDashPattern({12.0, 4.0});
    painter.setPen(pen);
    const QPoint corner1(m_endPt.x(), m_startPt.y());
    const QPoint corner2(m_startPt.x(), m_endPt.y());
    // Each side runs away from the start point's row or column, which keeps the dashes still while
    // the end point moves.
    const QLine sides[4] = {QLine(m_startPt, corner1), QLine(corner1, m_endPt), QLine(corner2, m_endPt),
                            QLine(m_startPt, corner2)};
    for (const QLine& side : sides)
        painter.drawLines(&side, 1);
}

} // namespace orvale::view
