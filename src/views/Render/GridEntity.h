#pragma once

#include "src/views/Render/Entity.h"
#include "src/views/Render/TextQP.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace orvale::view {

class Viewport;

// The background of a 3D view: a rectangle inset from the widget edges by label
// margins, filled with lines at round world distances (1-2-5 steps in metres, or whole
// feet in imperial units), a frame that masks the scene outside it, axis and view titles
// in the margins, one value label per grid line and a small marker at the world origin.
// Everything is laid out in the camera's screen plane (horizontal along the camera's
// right axis, vertical along its up axis), so any camera orientation works.
//
// Each view creates one and keeps it second in its draw list; the editing adapters set
// its colours and labels through the view and call Refresh after zooming and panning.
// Nothing is built before the first Refresh with a non-empty widget. UI thread only.
class GridEntity : public Entity
{
    Q_OBJECT

public:
    static QColor originColor_;

    GridEntity(const std::string& name, const std::string& fontFamily, double labelPointSize,
               double secondPointSize);
    ~GridEntity() override;

    void SetMetric(bool metric);
    void SetColors(QColor lineColour, QColor textColour, QColor frameColour);
    // Always marks the grid dirty, also when the texts are unchanged.
    void SetLabels(const std::string& horizontal, const std::string& vertical, const std::string& title);
    // Lays the grid out for the viewport's size, scale and camera; nothing for a widget of
    // zero width or height.
    void Refresh(Viewport& viewport);

    bool RebuildGeometry() override;
    math::BBox boundingBox() const override;

    // The inset rectangle in widget pixels; QRect() before the first Refresh.
    QRect gridScreenRect() const { return m_gridRect; }
    int leftMargin() const { return m_leftMargin; }
    int topMargin() const { return m_topMargin; }
    int rightMargin() const { return m_rightMargin; }
    int bottomMargin() const { return m_bottomMargin; }
    bool metric() const { return m_metric; }
    double horizontalStep() const { return m_hStep; }
    double verticalStep() const { return m_vStep; }
    std::shared_ptr<qpainter::TextQP> textOverlay() const { return m_text; }

    // The first of 0.1, 0.2, 0.5, 1, 2, 5, ..., 1000 that is at least minimum; above
    // 1000, 1000 doubled until it is at least minimum.
    static double ChooseStep(double minimum);
    // A grid value as its label: in feet when not metric; no decimals when the step is
    // whole, else one. Never "-0" or "-0.0".
    static QString FormatGridValue(bool metric, double value, double step);

private:
    // Calls back with from + (firstOffset + k * step) * (unit vector from -> to) for
    // k = 0 .. count; nothing when count, taken as unsigned, exceeds 10000.
    static void ForEachGridPoint(const math::Vec3& to, const math::Vec3& from, int count,
                                 const std::function<void(const math::Vec3&)>& callback, double firstOffset,
                                 double step);

    bool m_refreshed = false;
    QString m_fontFamily;
    double m_labelPointSize;
    double m_secondPointSize;
    QString m_horizontalTitle;
    QString m_verticalTitle;
    QString m_viewTitle;
    QColor m_lineColour;
    QColor m_textColour;
    QColor m_frameColour;
    bool m_metric = true;
    math::Vec3 m_c0, m_c1, m_c2, m_c3;
    math::Vec3 m_frameOffset;
    double m_hFirst = 1.0;
    double m_hStep = 1.0;
    int m_hCount = 1;
    double m_vFirst = 1.0;
    double m_vStep = 1.0;
    int m_vCount = 1;
    math::Vec3 m_originCentre;
    std::shared_ptr<qpainter::TextQP> m_text;
    double m_pixelsPerMeter = 1.0;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
    QRect m_gridRect;
};

} // namespace orvale::view
