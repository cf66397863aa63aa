/*
 * Maps between widget pixels and world metres for an orthographic view. A new size or scale goes
 * through UpdateScaling, which rebuilds the projection, the pixel-to-world matrix and the world
 * box, and raises the change flags for the view to clear. Picking and the world box use the same
 * matrix, and WorldToScreen its inverse, so they agree with each other. An anchor moves the camera
 * after a resize; zooming and moving drop it.
 */
#include "src/views/Render/Viewport.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvale::view {

Viewport::Viewport()
{
    m_camera.BuildMatrix();
    UpdateScaling();
    if (hasAnchor())
        UpdateOriginPosition();
    UpdateBoundingBox();
}

void Viewport::setPixelsPerMeter(double ppm)
{
    if (ppm == 0.0)
        return;
    if (ppm > kMaxPixelsPerMeter) {
        // Also infinity: the pick and screen mappings would stop being invertible.
        DuskwingLogger::instance()->log(LogLevel::Error, QStringLiteral("Refused %1 pixels per metre").arg(ppm));
        return;
    }
    clearAnchor();
    // NaN fails both comparisons, so it needs its own test. Negative values also end at the
    // minimum: -5 becomes 0.001.
    m_pixelsPerMeter = (std::isnan(ppm) || ppm < kMinPixelsPerMeter) ? kMinPixelsPerMeter : ppm;
    UpdateScaling();
    emit pixelsPerMeterChanged(m_pixelsPerMeter);
}

void Viewport::clearAnchor()
{
    // A negative x is what hasAnchor reads as no anchor.
    m_anchor = math::Vec3(-1.0, -1.0, -1.0);
}

void Viewport::Resize(int width, int height)
{
    m_width = width;
    m_height = height;
    // Must precede the anchor step, which reads the extent of the freshly computed world box.
    UpdateScaling();
    if (hasAnchor())
        UpdateOriginPosition();
}

void Viewport::UpdateScaling()
{
    // 100 pixels at 50 pixels per metre are 2 m, so left is -1 and right is 1.
    const double halfWidth = m_width / m_pixelsPerMeter / 2.0;
    const double halfHeight = m_height / m_pixelsPerMeter / 2.0;
    const double left = -halfWidth, right = halfWidth, bottom = -halfHeight, top = halfHeight;
    // An empty extent would divide by zero in the matrix below.
    if (math::IsEqual(left, right) || math::IsEqual(bottom, top)) {
        m_projection = math::Mat4();
    } else {
        m_projection = math::Mat4(2.0 / (right - left), 0.0, 0.0, -(right + left) / (right - left),
                                  0.0, 2.0 / (top - bottom), 0.0, -(top + bottom) / (top - bottom),
                                  0.0, 0.0, -2.0 / (kFar - kNear), -(kFar + kNear) / (kFar - kNear),
                                  0.0, 0.0, 0.0, 1.0);
    }
    CacheRaycastingTransform();
    UpdateBoundingBox();
    m_scalingChanged = true;
    m_camera.setChanged(true);
}

void Viewport::CacheRaycastingTransform()
{
    const math::Mat4 toCentre = math::Mat4::Translation(-m_width / 2.0, -m_height / 2.0, 0.0);
    const double mpp = 1.0 / m_pixelsPerMeter;
    const math::Mat4 toMetres = math::Mat4::Scale(mpp, -mpp, mpp);
    const math::Mat4 toWorld = m_camera.matrix().Inverted();
    const math::Mat4 backOff = math::Mat4::Translation(m_camera.worldForward() * -kRayBackOff);
    // Applied from right to left: centre the pixel, scale to metres with y flipped, go to world
    // space, then step back. In a 100 x 100 view at 50 pixels per metre, pixel (75, 25) becomes
    // (25, -25) and then (0.5, 0.5) m before the camera's inverse.
    m_raycasting = backOff * toWorld * toMetres * toCentre;
}

const math::Mat4& Viewport::RaycastingMatrix()
{
    // Rebuilt on every call, so a camera moved since the last one cannot leave a stale mapping.
    CacheRaycastingTransform();
    return m_raycasting;
}

math::Ray Viewport::ScreenCoordToRay(int x, int y)
{
    const math::Vec3 origin = RaycastingMatrix().TransformPoint(math::Vec3(x, y, 0.0));
    return math::Ray(origin, m_camera.worldForward().Normalized());
}

QPoint Viewport::WorldToScreen(const math::Vec3& point)
{
    const math::Vec3 p = RaycastingMatrix().Inverted().TransformPoint(point);
    // Both coordinates truncated towards zero; a point far off the screen ends at the
    // int range (a not-a-number at 0) rather than in an undefined conversion.
    const auto toPixel = [](double v) {
        if (std::isnan(v))
            return 0;
        constexpr double lowest = std::numeric_limits<int>::min();
        constexpr double highest = std::numeric_limits<int>::max();
        return static_cast<int>(std::clamp(v, lowest, highest));
    };
    return QPoint(toPixel(p.x), toPixel(p.y));
}

void Viewport::UpdateBoundingBox()
{
    const math::Ray rays[4] = {ScreenCoordToRay(0, 0), ScreenCoordToRay(m_width, 0),
                               ScreenCoordToRay(0, m_height), ScreenCoordToRay(m_width, m_height)};
    math::BBox box(rays[0].Origin(), rays[0].Origin());
    for (int i = 1; i < 4; ++i)
        box = box.Extend(rays[i].Origin());
    // The ray origins alone span just a flat rectangle; the far points give the box its depth.
    for (const auto& ray : rays)
        box = box.Extend(ray.PointAt(kBoxDepth));
    m_boundingBox = box;
    emit boundingBoxChanged(m_boundingBox);
}

void Viewport::UpdateOriginPosition()
{
    const math::Vec3 extent = m_boundingBox.Max() - m_boundingBox.Min();
    const math::Vec3 screenAxes = m_camera.worldRight() + m_camera.worldUp();
    const math::Vec3& c = m_camera.position();
    math::Vec3 delta;
    // Each axis is weighted by its share in the screen's right and up directions, so an axis along
    // the view stays put. With weight 1 and an extent of 2 m, anchor 0.5 centres the camera on the
    // point, while anchor 0 puts it 1 m beyond, leaving the point at the box's minimum edge.
    for (std::size_t k = 0; k < 3; ++k)
        delta[k] = screenAxes[k] * (m_anchoredPoint[k] + extent[k] * (0.5 - m_anchor[k]) - c[k]);
    if (delta.x == 0.0 && delta.y == 0.0 && delta.z == 0.0)
        return;
    m_camera.setPosition(c + delta);
    UpdateBoundingBox();
}

void Viewport::setInitialCameraPosition(const math::Vec3& worldPoint, const math::Vec3& anchor)
{
    m_anchoredPoint = worldPoint;
    m_anchor = anchor;
    if (m_width >= 2)
        UpdateOriginPosition();
}

void Viewport::MoveCamera(const math::Vec3& delta)
{
    // Even a zero move drops the anchor, so a later Resize leaves the camera where it is.
    clearAnchor();
    if (delta.x == 0.0 && delta.y == 0.0 && delta.z == 0.0)
        return;
    m_camera.setPosition(m_camera.position() + delta);
    UpdateBoundingBox();
}

void Viewport::relativePan(double dx, double dy)
{
    clearAnchor();
    m_camera.matrix();
    if (m_scalingChanged || m_camera.changed())
        UpdateScaling();
    const math::Vec3 o1 = ScreenCoordToRay(m_width, 0).Origin();
    const math::Vec3 o2 = ScreenCoordToRay(0, m_height).Origin();
    // Half the diagonal from the bottom left to the top right pixel. For a level view 2 m wide, l
    // is 1, so dx = 0.5 pans 0.5 m.
    const math::Vec3 h = (o1 - o2) * 0.5;
    const double l = std::sqrt(h.x * h.x + h.y * h.y);
    m_camera.setPosition(m_camera.position() + m_camera.worldRight() * (dx * l) + m_camera.worldUp() * (dy * h.z));
}

} // namespace orvale::view
