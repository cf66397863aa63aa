/*
 * Turns shapes such as quads, ellipses, cylinders, spheres and dashed lines into one flat vertex
 * list on the CPU, then uploads that list to OpenGL when the piece is about to be drawn. The add
 * functions need no GL context: larger shapes break down into triangles and quads, which end in
 * addVertex, while glMode_ records how the list is to be read. init, SetTexture and the free
 * functions do their GL work only with a context current. init must follow the last add call,
 * because it uploads the list as it stands at that moment.
 */
#include "src/views/Render/GeometryGL.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>
#include <numeric>

namespace orvale::opengl {

// Shared by every GeometryGL: once one error has been reported, later checks return at once, so a
// fault repeated in each paint does not flood the log.
bool GeometryGL::sanityError_ = false;

namespace {

// A local frame: local (x, y, z) maps to origin + x * a + y * b + z * n with the three
// axes normalised but not made orthogonal.
struct Frame
{
    // Unit axes keep local coordinates in world lengths, so callers multiply by the radius
    // themselves. Axes that are not perpendicular give a sheared shape.
    Frame(const math::Vec3& a_, const math::Vec3& b_, const math::Vec3& n_, const math::Vec3& origin_)
        : a(a_.Normalized()), b(b_.Normalized()), n(n_.Normalized()), origin(origin_)
    {
    }

    math::Vec3 operator()(double x, double y, double z) const { return origin + a * x + b * y + n * z; }
    math::Vec3 operator()(const math::Vec3& p) const { return (*this)(p.x, p.y, p.z); }

    math::Vec3 a, b, n, origin;
};

// The frame whose local z runs along axis.
Frame FrameAbout(const math::Vec3& axis, const math::Vec3& origin)
{
    const math::Vec3 u = axis.Normalized();
    const math::Vec3 h = u.x > 0.1 ? math::Vec3(0.0, 1.0, 0.0) : math::Vec3(1.0, 0.0, 0.0);
    const math::Vec3 v = u.Cross(h);
    const math::Vec3 w = v.Cross(u);
    // The order w, v, u is right-handed, which the winding in addCylinder relies on: u = (0, 0, 1)
    // takes h = (1, 0, 0), giving v = (0, 1, 0) and w = (1, 0, 0).
    return Frame(w, v, u, origin);
}

// Points towards the side from which p1, p2, p3 run counter-clockwise: (0,0,0), (1,0,0), (0,1,0)
// gives (0,0,1).
math::Vec3 FlatNormal(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3)
{
    return (p2 - p1).Cross(p3 - p1).Normalized();
}

QOpenGLFunctions* CurrentFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context != nullptr ? context->functions() : nullptr;
}

const math::Vec3 kLinesNormal{0.5773502691896258, 0.5773502691896258, 0.5773502691896258};

} // namespace

GeometryGL::GeometryGL() = default;

GeometryGL::~GeometryGL()
{
    FreeGLResources();
}

// The whole vertex list shares one mode, so shapes of different modes need separate geometries. A
// second, different mode is logged and then replaces the first.
void GeometryGL::ApplyMode(int mode)
{
    if (glMode_ != kNoMode && glMode_ != mode)
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        "Cannot change OpenGL geometry mode more than once per primitive!");
    glMode_ = mode;
}

void GeometryGL::SetGlMode(int mode)
{
    ApplyMode(mode);
}

void GeometryGL::addVertex(const math::Vec3& position, const math::Vec3& normal, QColor color, double u, double v)
{
    // This order is a contract with the attribute offsets in init: position in floats 0 to 2,
    // normal in 3 to 5, RGBA in 6 to 9 and u, v in 10 and 11. Change both together.
    const float values[kFloatsPerVertex] = {
        float(position.x), float(position.y), float(position.z), float(normal.x),      float(normal.y),
        float(normal.z),   float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF()),
        float(u),          float(v)};
    vertexData_.insert(vertexData_.end(), std::begin(values), std::end(values));
}

void GeometryGL::addVertex(const math::Vec3& position, const math::Vec3& /*previous*/, const math::Vec3& normal,
                           const QColor& color, int /*index*/, double u, double v)
{
    addVertex(position, normal, color, u, v);
}

void GeometryGL::addTriangle(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, QColor c1,
                             QColor c2, QColor c3, double s1, double t1, double s2, double t2, double s3, double t3)
{
    ApplyMode(kTriangles);
    // Both windings below carry this same normal. One call appends six vertices.
    const math::Vec3 n = FlatNormal(p1, p2, p3);
    addVertex(p1, n, c1, s1, t1);
    addVertex(p2, n, c2, s2, t2);
    addVertex(p3, n, c3, s3, t3);
    // The reversed winding keeps the triangle visible with back faces culled.
    addVertex(p1, n, c1, s1, t1);
    addVertex(p3, n, c3, s3, t3);
    addVertex(p2, n, c2, s2, t2);
}

void GeometryGL::addTriangle(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, QColor color)
{
    // -1 lies outside the 0 to 1 range of texture coordinates; FieldEntity passes the same value
    // when it has no coordinates for its points.
    addTriangle(p1, p2, p3, color, color, color, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0);
}

void GeometryGL::addQuad(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, const math::Vec3& p4,
                         QColor c1, QColor c2, QColor c3, QColor c4, bool bothFaces)
{
    ApplyMode(kTriangles);
    // The quad is split along the diagonal p1 to p3 and has a single normal taken from the first
    // three corners, so p4 should lie in their plane.
    const math::Vec3 n = FlatNormal(p1, p2, p3);
    addVertex(p1, n, c1, -1.0, -1.0);
    addVertex(p2, n, c2, -1.0, -1.0);
    addVertex(p3, n, c3, -1.0, -1.0);
    addVertex(p3, n, c3, -1.0, -1.0);
    addVertex(p4, n, c4, -1.0, -1.0);
    addVertex(p1, n, c1, -1.0, -1.0);
    // Repeats both triangles with reversed winding. Without it the quad disappears from behind
    // when back faces are culled, which suits closed shapes such as the cylinder wall.
    if (bothFaces) {
        addVertex(p1, n, c1, -1.0, -1.0);
        addVertex(p3, n, c3, -1.0, -1.0);
        addVertex(p2, n, c2, -1.0, -1.0);
        addVertex(p3, n, c3, -1.0, -1.0);
        addVertex(p1, n, c1, -1.0, -1.0);
        addVertex(p4, n, c4, -1.0, -1.0);
    }
}

void GeometryGL::addQuad(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3, const math::Vec3& p4,
                         QColor color, bool bothFaces)
{
    addQuad(p1, p2, p3, p4, color, color, color, color, bothFaces);
}

void GeometryGL::addEllipse(const math::Vec3& centre, const math::Vec3& axis1, const math::Vec3& axis2,
                            QColor color, int segments)
{
    ApplyMode(kTriangles);
    if (segments < 3)
        return;
    // The frame drops the lengths of the two axes, so they are read separately as the radii. The
    // triangles wind from axis1 towards axis2, and their normal follows axis1 x axis2.
    const Frame f(axis1, axis2, axis1.Cross(axis2), centre);
    const double r1 = axis1.Length();
    const double r2 = axis2.Length();
    const double step = math::kTwoPi / segments;
    for (int i = 0; i < segments; ++i) {
        const double theta = math::kTwoPi * i / segments;
        addTriangle(f(r1 * std::cos(theta), r2 * std::sin(theta), 0.0),
                    f(r1 * std::cos(theta + step), r2 * std::sin(theta + step), 0.0), f(0.0, 0.0, 0.0), color);
    }
}

void GeometryGL::addEllipticalRing(const math::Vec3& centre, const math::Vec3& axis1, const math::Vec3& axis2,
                                   double width, QColor color, int segments)
{
    ApplyMode(kTriangles);
    if (segments < 3)
        return;
    const Frame f(axis1, axis2, axis1.Cross(axis2), centre);
    const double r1 = axis1.Length();
    const double r2 = axis2.Length();
    const auto outer = [&](double theta) { return math::Vec3(r1 * std::cos(theta), r2 * std::sin(theta), 0.0); };
    const auto inner = [&](double theta) {
        // Swapping the radii gives the direction perpendicular to the ellipse, not the direction
        // from its centre, so the band keeps its width all the way round. With perpendicular axes,
        // radii 2 and 1 and width 0.1, the inner edge passes through 1.9 on the first axis and 0.9
        // on the second.
        const math::Vec3 outward = math::Vec3(r2 * std::cos(theta), r1 * std::sin(theta), 0.0).Normalized();
        return outer(theta) - outward * width;
    };
    for (int i = 0; i < segments; ++i) {
        const double t0 = math::kTwoPi * i / segments;
        const double t1 = t0 + math::kTwoPi / segments;
        addQuad(f(outer(t0)), f(outer(t1)), f(inner(t1)), f(inner(t0)), color, true);
    }
}

void GeometryGL::addCylinder(const math::Vec3& p1, const math::Vec3& p2, QColor color, double radius, int slices,
                             CylinderEndCapStyle startCap, CylinderEndCapStyle endCap, int capSegments)
{
    ApplyMode(kTriangles);
    if (slices <= 2)
        return;
    // -1 makes the caps as fine as the wall. The check that follows applies to every cap style, so
    // a count of 2 or less draws no cylinder at all, even without sphere caps.
    if (capSegments == -1)
        capSegments = slices;
    if (capSegments <= 2)
        return;
    const math::Vec3 d = p2 - p1;
    if (d.Length() < 1e-5)
        return;
    const Frame f = FrameAbout(d, p1);
    for (int i = 1; i <= slices; ++i) {
        const double t0 = math::kTwoPi * (i - 1) / slices;
        const double t1 = math::kTwoPi * i / slices;
        const math::Vec3 a0 = f(radius * std::cos(t0), radius * std::sin(t0), 0.0);
        const math::Vec3 a1 = f(radius * std::cos(t1), radius * std::sin(t1), 0.0);
        const math::Vec3 b0 = a0 + d;
        const math::Vec3 b1 = a1 + d;
        // Going round and then along the axis makes the wall's normal point outwards, so one face
        // is enough.
        addQuad(a0, a1, b1, b0, color, false);
        if (startCap == FlatCap)
            addTriangle(a0, a1, p1, color);
        if (endCap == FlatCap)
            addTriangle(b1, b0, p2, color);
    }
    // These are full spheres, not hemispheres: the inner half is hidden inside the tube, and the
    // rounded end reaches one radius beyond the end point.
    if (startCap == SphereCap)
        addSphere(p1, color, radius, capSegments, capSegments, d.Normalized(), false);
    if (endCap == SphereCap)
        addSphere(p2, color, radius, capSegments, capSegments, d.Normalized(), false);
}

void GeometryGL::addSphere(const math::Vec3& centre, QColor color, double radius, int slices, int stacks,
                           const math::Vec3& axis, bool hemisphere)
{
    ApplyMode(kTriangles);
    if (radius <= 0.0 || slices < 3 || stacks < 2)
        return;
    const Frame f = FrameAbout(axis, centre);
    // A full sphere gets twice the bands over twice the angle, so stacks sets the same band height
    // in both cases: with 8 stacks, a hemisphere has 8 bands and a sphere 16, each 11.25 degrees
    // high. The hemisphere starts at the pole along axis and is left open at the equator.
    const int bands = hemisphere ? stacks : 2 * stacks;
    const double polar = hemisphere ? math::kHalfPi : math::kPi;
    const auto point = [&](double phi, double theta) {
        return f(radius * std::sin(phi) * std::cos(theta), radius * std::sin(phi) * std::sin(theta),
                 radius * std::cos(phi));
    };
    for (int j = 0; j < bands; ++j) {
        const double phi0 = polar * j / bands;
        const double phi1 = polar * (j + 1) / bands;
        for (int k = 0; k < slices; ++k) {
            const double theta0 = math::kTwoPi * k / slices;
            const double theta1 = math::kTwoPi * (k + 1) / slices;
            addTriangle(point(phi0, theta0), point(phi0, theta1), point(phi1, theta1), color);
            addTriangle(point(phi0, theta0), point(phi1, theta1), point(phi1, theta0), color);
        }
    }
}

void GeometryGL::addLine(const math::Vec3& p1, const math::Vec3& p2, QColor c1, QColor c2, double width,
                         const math::Vec3& normal)
{
    const math::Vec3 d = p2 - p1;
    if (d.LengthSquared() < 1e-5)
        return;
    // A normal at least 0.001 long selects a flat strip lying in the world, with width in world
    // units. A shorter one, such as zero, selects the line whose width is in pixels.
    if (normal.LengthSquared() >= 1e-6) {
        addLine(p1, p2, c1, c2, width, normal, std::vector<double>());
        return;
    }
    // Screen-space line, widened by the line shader: the sign of u tells the end (p1
    // negative, p2 positive) and |u| - 1 is the width in pixels; the sign of v tells
    // the side and |v| - 1 is the length. The normal slot holds a point further along
    // the segment, so that both ends see the same direction.
    lineWidth_ = width;
    ApplyMode(kLines);
    const math::Vec3 beyond = p2 + d;
    // Adding 1 keeps the sign readable even when the width is 0. From (0,0,0) to (3,0,0) with
    // width 2, u is -3 at p1 and 3 at p2, v is -4 or 4, and the normal slots hold (3,0,0) and
    // (6,0,0), each 3 ahead of its own vertex.
    const double widthCode = width + 1.0;
    const double lengthCode = d.Length() + 1.0;
    addVertex(p1, p2, c1, -widthCode, -lengthCode);
    addVertex(p2, beyond, c2, widthCode, lengthCode);
    addVertex(p1, p2, c1, -widthCode, lengthCode);
    addVertex(p2, beyond, c2, widthCode, lengthCode);
    addVertex(p1, p2, c1, -widthCode, -lengthCode);
    addVertex(p2, beyond, c2, widthCode, -lengthCode);
}

void GeometryGL::addLine(const math::Vec3& p1, const math::Vec3& p2, QColor c1, QColor c2, double width,
                         const math::Vec3& normal, const std::vector<double>& pattern)
{
    ApplyMode(kTriangles);
    const math::Vec3 d = p2 - p1;
    const double length = d.Length();
    if (length < math::kZeroFloor)
        return;
    double period = length;
    if (!pattern.empty()) {
        // Entries are world lengths, alternately drawn and skipped, beginning with a drawn one. A
        // negative entry would move the pen backwards, so it rejects the whole line.
        for (double entry : pattern)
            if (entry < 0.0)
                return;
        period = std::accumulate(pattern.begin(), pattern.end(), 0.0);
    }
    // An odd count would swap dashes and gaps on every round of the pattern. The ratio limits the
    // work to a million periods and also stops a pattern that sums to 0: the division then gives
    // infinity, where the loop below would never advance. The negated comparisons reject NaN too.
    if (!(width > 0.0) || pattern.size() % 2 != 0 || !(length / period <= 1000000.0))
        return;

    const math::Vec3 t = d / length;
    // Half the width to either side, in the plane across normal. Only the direction of normal
    // counts, and the strip faces the side it points to.
    const math::Vec3 s = t.Cross(normal).Normalized() * (width / 2.0);
    if (pattern.empty()) {
        addQuad(p1 + s, p2 + s, p2 - s, p1 - s, c1, c2, c2, c1, false);
        return;
    }
    std::size_t k = 0;
    double travelled = 0.0;
    math::Vec3 q = p1;
    bool drawing = true;
    for (;;) {
        double len = pattern[k];
        // The piece that would pass the end is cut to what remains. For length 10 and pattern {3,
        // 1}, dashes cover 0 to 3, 4 to 7 and 8 to 10, the last shortened from 3 to 2.
        const bool last = travelled + len > length;
        if (last)
            len = length - travelled;
        const math::Vec3 next = q + t * len;
        if (drawing)
            addQuad(q + s, next + s, next - s, q - s, c1, c2, c2, c1, false);
        k = (k + 1) % pattern.size();
        if (last)
            break;
        drawing = !drawing;
        travelled += len;
        q = next;
    }
}

void GeometryGL::addLine(const math::Vec3& p1, const math::Vec3& p2, QColor color, double width,
                         const math::Vec3& normal)
{
    addLine(p1, p2, color, color, width, normal);
}

void GeometryGL::addLine(const math::Vec3& p1, const math::Vec3& p2, QColor color, double width,
                         const math::Vec3& normal, const std::vector<double>& pattern)
{
    addLine(p1, p2, color, color, width, normal, pattern);
}

void GeometryGL::addLines(const std::vector<math::Vec3>& points, QColor color, double width, bool strip,
                          bool closed)
{
    lineWidth_ = width;
    // closed has an effect only together with strip.
    ApplyMode(!strip ? kLines : (closed ? kLineLoop : kLineStrip));
    for (const auto& point : points)
        addVertex(point, kLinesNormal, color, -1.0, -1.0);
}

bool GeometryGL::init()
{
    // Cleared first so that each early return leaves the piece marked as not drawable, even if an
    // earlier call succeeded.
    drawable_ = false;
    QOpenGLFunctions* gl = CurrentFunctions();
    if (gl == nullptr)
        return false;
    OpenGLSanityCheck();
    if (vertexData_.empty())
        return false;
    if (!vertexBuffer_.create() || !vertexBuffer_.bind())
        return false;
    vertexBuffer_.allocate(vertexData_.data(), static_cast<int>(vertexData_.size() * sizeof(float)));

    GLint maxAttributes = 0;
    gl->glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    // Attributes 0 to 3 are used below, so at least four are needed.
    if (maxAttributes <= 3) {
        DuskwingLogger::instance()->log(LogLevel::Error, "System does not support enough vertex attributes");
        vertexBuffer_.release();
        return false;
    }
    constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
    for (GLuint i = 0; i < 4; ++i)
        gl->glEnableVertexAttribArray(i);
    // Each pointer call remembers the buffer bound at that moment, so these must come before
    // release. The last argument is a byte offset: 3 floats of position put the normal at 12, the
    // normal puts the colour at 24, and 4 colour floats put u, v at 40.
    gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    gl->glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
    gl->glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(40));
    vertexBuffer_.release();
    OpenGLSanityCheck();
    drawable_ = true;
    return true;
}

void GeometryGL::FreeGLResources()
{
    // Cleared even when the GL objects have to wait, so the piece counts as undrawable until init
    // succeeds again.
    drawable_ = false;
    // Without a context Qt could only warn and leak the GPU objects; they wait until the
    // owner frees them with its context current (or Qt drops them with the context).
    if (CurrentFunctions() == nullptr)
        return;
    FreeTexture();
    vertexBuffer_.destroy();
}

void GeometryGL::SetTexture(const QImage& image)
{
    // Without a context the call does nothing and keeps the old texture. FieldEntity therefore
    // tests for a context before it clears its pending flag; otherwise the colour map would be
    // lost.
    QOpenGLFunctions* gl = CurrentFunctions();
    if (gl == nullptr)
        return;
    // Reports errors left by earlier calls first, since the glGetError after the upload would
    // swallow one of them.
    OpenGLSanityCheck();
    FreeTexture();
    texture_ = std::make_unique<QOpenGLTexture>(image, QOpenGLTexture::GenerateMipMaps);
    // Keeps filtering at the border from blending in texels of the opposite edge.
    texture_->setWrapMode(QOpenGLTexture::ClampToEdge);
    // An error raised by the upload is dropped here; the caller checks textureId().
    gl->glGetError();
    OpenGLSanityCheck();
}

void GeometryGL::FreeTexture()
{
    if (CurrentFunctions() == nullptr)
        return;
    OpenGLSanityCheck();
    texture_.reset();
    OpenGLSanityCheck();
}

void GeometryGL::OpenGLSanityCheck()
{
    QOpenGLFunctions* gl = CurrentFunctions();
    if (gl == nullptr || sanityError_)
        return;
    // OpenGL can hold several error flags and returns one per call, so the loop runs until none is
    // left. The shared flag is tested only on entry, so errors already waiting are all logged this
    // once.
    for (GLenum error = gl->glGetError(); error != GL_NO_ERROR; error = gl->glGetError()) {
        sanityError_ = true;
        const QString text = QStringLiteral("OpenGL error %1").arg(error);
        qDebug().noquote() << text;
        DuskwingLogger::instance()->log(LogLevel::Error, text);
    }
}

} // namespace orvale::opengl
