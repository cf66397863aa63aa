#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>
#include <QPoint>

class QPainter;

namespace orvale::view {

// The rubber-band rectangle a view shows while the user drags out a selection: two
// corners in widget pixels, painted as a dashed outline on top of the scene. An end
// point of (0, 0) hides it. Never hit by a pick ray.
//
// Each view creates one as the first entry of its draw list and shares it with the
// editing adapters, which set the corners during a drag and the colour from the theme.
// UI thread only.
class SelectionBoxEntity : public Entity
{
    Q_OBJECT
    Q_PROPERTY(QPoint startPt READ startPt WRITE setStartPt)
    Q_PROPERTY(QPoint endPt READ endPt WRITE setEndPt)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit SelectionBoxEntity(const std::string& name);

    QPoint startPt() const { return m_startPt; }
    QPoint endPt() const { return m_endPt; }
    QColor color() const { return m_color; }

    // Each writer marks the entity dirty even when the value is unchanged, so every view
    // holding the box repaints once.
    void setStartPt(QPoint point);
    void setEndPt(QPoint point);
    void setColor(QColor color);

private:
    void Paint(QPainter& painter) const;

    QPoint m_startPt;
    QPoint m_endPt;
    QColor m_color;
};

} // namespace orvale::view
