#pragma once

#include "acoustics/math/Geometry.h"
#include "src/views/Render/Geometry.h"

#include <QColor>
#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>

#include <memory>
#include <vector>

namespace orvale::opengl {

// The OpenGL piece of a scene entity: a CPU-side list of vertices in one interleaved
// format, filled by primitive builders, with one GL primitive mode, an optional texture
// and a vertex buffer. The renderer calls init right before each draw, which uploads the
// vertices and points the four attributes into the buffer, and then draws every vertex
// with one call. Triangles are stored in both windings so they show from both sides.
//
// Vertex record, 12 floats (48 bytes): position (3), normal (3; for screen-space line
// vertices the point beyond the segment end), colour RGBA 0..1 (4), texture u and v
// (2; u = -1 marks an untextured vertex, screen-space lines carry their encoded width
// and length here).
//
// Created with std::make_shared by an entity's rebuild and owned by its geometry list.
// UI thread only; GPU objects are made and freed only with a current GL context, and
// every GL step is skipped without one. The vertex array object base is never created:
// attribute state is set up again by every init.
class GeometryGL : public QOpenGLVertexArrayObject, public view::Geometry
{
public:
    enum CylinderEndCapStyle
    {
        NoCap = 0,
        FlatCap = 1,
        SphereCap = 2
    };

    // GL primitive modes a geometry can hold; -1 before any builder ran.
    static constexpr int kNoMode = -1;
    static constexpr int kLines = 1;
    static constexpr int kLineLoop = 2;
    static constexpr int kLineStrip = 3;
    static constexpr int kTriangles = 4;
    static constexpr int kFloatsPerVertex = 12;

    GeometryGL();
    ~GeometryGL() override;

    void addVertex(const math::Vec3& position, const math::Vec3& normal, QColor color, double u, double v);
    // The line form: previous and index are not stored; normal goes into the normal slot.
    void addVertex(const math::Vec3& position, const math::Vec3& previous, const math::Vec3& normal,
                   const QColor& color, int index, double u, double v);
    void addTriangle(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, QColor c1, QColor c2,
                     QColor c3, double s1, double t1, double s2, double t2, double s3, double t3);
    void addTriangle(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, QColor color);
    void addQuad(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, const math::Vec3& p4,
                 QColor c1, QColor c2, QColor c3, QColor c4, bool bothFaces);
    void addQuad(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, const math::Vec3& p4,
                 QColor color, bool bothFaces);
    void addEllipse(const math::Vec3& centre, const math::Vec3& axis1, const math::Vec3& axis2, QColor color,
                    int segments);
    void addEllipticalRing(const math::Vec3& centre, const math::Vec3& axis1, const math::Vec3& axis2,
                           double width, QColor color, int segments);
    // capSegments -1 takes the number of slices.
    void addCylinder(const math::Vec3& p1, const math::Vec3& p2, QColor color, double radius, int slices,
                     CylinderEndCapStyle startCap, CylinderEndCapStyle endCap, int capSegments);
    void addSphere(const math::Vec3& centre, QColor color, double radius, int slices, int stacks,
                   const math::Vec3& axis, bool hemisphere);
    // A zero normal makes a screen-space line of width pixels (mode 1); otherwise a
    // ribbon of width metres lying across normal (mode 4).
    void addLine(const math::Vec3& p1, const math::Vec3& p2, QColor c1, QColor c2, double width,
                 const math::Vec3& normal);
    // A dashed ribbon: even pattern entries are dash lengths, odd ones gaps (metres).
    void addLine(const math::Vec3& p1, const math::Vec3& p2, QColor c1, QColor c2, double width,
                 const math::Vec3& normal, const std::vector<double>& pattern);
    void addLine(const math::Vec3& p1, const math::Vec3& p2, QColor color, double width,
                 const math::Vec3& normal);
    void addLine(const math::Vec3& p1, const math::Vec3& p2, QColor color, double width,
                 const math::Vec3& normal, const std::vector<double>& pattern);
    void addLines(const std::vector<math::Vec3>& points, QColor color, double width, bool strip, bool closed);
    void SetGlMode(int mode);

    // Uploads the vertices and sets up the four attributes; the buffer is left unbound.
    // Returns (and leaves in drawable_) whether the geometry can be drawn: false without
    // a current context, without vertices, when the buffer cannot be created or bound,
    // or when the system has fewer than four vertex attributes.
    bool init() override;
    // Deletes the texture and destroys the buffer; the vertices stay for a later init.
    // These frees need the owning view's context current and do nothing without one.
    void FreeGLResources() override;
    // Replaces the texture by one made from the image (mipmapped, clamped to the edge).
    // Without a current context nothing changes; the caller checks texture_.
    void SetTexture(const QImage& image);
    void FreeTexture();

    // Logs pending OpenGL errors ("OpenGL error %1"), only at the first check of the
    // run that finds any; later checks return at once.
    static void OpenGLSanityCheck();

    // Read by the renderer.
    double lineWidth_ = 1.0;
    int glMode_ = kNoMode;
    std::unique_ptr<QOpenGLTexture> texture_;
    QOpenGLBuffer vertexBuffer_{QOpenGLBuffer::VertexBuffer};
    std::vector<float> vertexData_;
    bool drawable_ = false;

    static bool sanityError_;

private:
    // Logs when the geometry already holds another mode; then takes the new mode.
    void ApplyMode(int mode);
};

} // namespace orvale::opengl
