#pragma once

#include "acoustics/math/Geometry.h"
#include "src/views/Render/Camera.h"
#include "src/views/Render/RenderMetaTypes.h"

#include <QObject>
#include <QPoint>

namespace orvale::view {

// The orthographic projection of one 3D view: a scale in screen pixels per metre, the
// embedded camera, pick rays through widget pixels, the reverse mapping from world
// points to pixels, and the world box that the view volume covers. An anchored world
// point can be kept at a fraction of the view while the widget is resized, until the
// view is zoomed, moved or panned.
//
// Widget pixels have x to the right and y downwards; lengths are metres. Owned by its
// view; UI thread only. Degenerate sizes never raise: a widget of zero width or height
// gets the identity projection.
class Viewport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double pixelsPerMeter READ pixelsPerMeter WRITE setPixelsPerMeter NOTIFY pixelsPerMeterChanged)

public:
    static constexpr double kMinPixelsPerMeter = 0.001;
    // A micrometre per pixel, far beyond the closest zoom level.
    static constexpr double kMaxPixelsPerMeter = 1.0e6;
    static constexpr double kNear = 0.001;
    static constexpr double kFar = 10000.0;
    // Pick rays start this far behind the camera plane, against the viewing direction.
    static constexpr double kRayBackOff = 5000.0;
    // Length along the pick rays that the world box covers.
    static constexpr double kBoxDepth = 20000.0;

    Viewport();

    double pixelsPerMeter() const { return m_pixelsPerMeter; }
    // 0 is ignored, and more than kMaxPixelsPerMeter (infinity too) refused with a log
    // line; otherwise forgets the anchor, stores at least 0.001 (also for NaN) and emits
    // pixelsPerMeterChanged, even when the value stays the same.
    void setPixelsPerMeter(double ppm);

    // The one way a viewport gets its size: stores it, rescales and re-applies the anchor.
    void Resize(int width, int height);
    void UpdateScaling();
    void UpdateBoundingBox();
    void UpdateOriginPosition();
    // Keeps worldPoint at the fractions anchor of the view; applied now when the view is
    // at least 2 pixels wide, else at the next Resize.
    void setInitialCameraPosition(const math::Vec3& worldPoint, const math::Vec3& anchor);
    void MoveCamera(const math::Vec3& delta);
    // Pans by fractions of the visible half extents along the camera's right and up.
    void relativePan(double dx, double dy);

    math::Ray ScreenCoordToRay(int x, int y);
    QPoint WorldToScreen(const math::Vec3& point);
    void CacheRaycastingTransform();
    const math::Mat4& RaycastingMatrix();

    int width() const { return m_width; }
    int height() const { return m_height; }
    const math::Mat4& projection() const { return m_projection; }
    const math::BBox& boundingBox() const { return m_boundingBox; }
    const math::Vec3& anchor() const { return m_anchor; }
    bool hasAnchor() const { return m_anchor.x >= 0.0; }
    // Forgets the anchor, as when a stored camera is restored.
    void clearAnchor();

    Camera& camera() { return m_camera; }
    const Camera& camera() const { return m_camera; }

    // Set whenever the projection is recomputed; cleared by the view when it repaints.
    bool scalingChanged() const { return m_scalingChanged; }
    void setScalingChanged(bool changed) { m_scalingChanged = changed; }

signals:
    void pixelsPerMeterChanged(double ppm);
    void boundingBoxChanged(orvale::math::BBox bbox);

private:
    bool m_scalingChanged = false;
    double m_pixelsPerMeter = 50.0;
    int m_width = 100;
    int m_height = 100;
    math::Mat4 m_raycasting;
    math::Mat4 m_projection;
    Camera m_camera;
    math::BBox m_boundingBox;
    math::Vec3 m_anchoredPoint;
    math::Vec3 m_anchor{-1.0, -1.0, -1.0};
};

} // namespace orvale::view
