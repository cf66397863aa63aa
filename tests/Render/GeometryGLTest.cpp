// The vertex data, modes and dash layout of the OpenGL geometry builders, without a GL
// context (init then does nothing).

#include "support/LogCapture.h"

#include "src/views/Render/GeometryGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvale::opengl {
namespace {

using math::Vec3;

// Stride of the flat vertexData_ array. The helpers below turn a vertex number into a float offset
// with it: at 12 floats to a record, vertex 2 starts at float 24.
constexpr int kF = GeometryGL::kFloatsPerVertex;
const QColor kRed(255, 0, 0);

// The division truncates, so a partly written record would go unnoticed here. The vertex record
// test therefore compares the raw float count instead.
size_t Vertices(const GeometryGL& g)
{
    return g.vertexData_.size() / kF;
}

// operator[] makes no bounds check, so i must be below Vertices(g). An ASSERT on the count ahead
// of the reads stops a test before it runs past the end.
Vec3 Position(const GeometryGL& g, size_t i)
{
    return Vec3(g.vertexData_[i * kF], g.vertexData_[i * kF + 1], g.vertexData_[i * kF + 2]);
}

Vec3 Normal(const GeometryGL& g, size_t i)
{
    return Vec3(g.vertexData_[i * kF + 3], g.vertexData_[i * kF + 4], g.vertexData_[i * kF + 5]);
}

// field is the offset inside one record: 0 to 2 position, 3 to 5 normal, 6 to 9 red to alpha, 10
// and 11 the texture pair. At(g, 2, 10) reads float 2 * 12 + 10 = 34.
float At(const GeometryGL& g, size_t i, int field)
{
    return g.vertexData_[i * kF + field];
}

// The data is stored as floats, so a value such as 0.1 comes back slightly off and exact
// comparison would fail. The tolerance of 1e-6 suits the small coordinates used here; much larger
// ones would need a wider one, as float spacing grows with the value.
void ExpectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

TEST(GeometryGLTest, NewGeometryIsEmptyAndCannotBeDrawn)
{
    GeometryGL g;
    // -1 is the mode before a builder has chosen one. Later tests rely on it to tell a call that
    // set the mode from one that returned early.
    EXPECT_EQ(g.glMode_, -1);
    EXPECT_EQ(g.lineWidth_, 1.0);
    EXPECT_FALSE(g.texture_);
    EXPECT_TRUE(g.vertexData_.empty());
    EXPECT_FALSE(g.transparent);
    EXPECT_FALSE(g.init());

    // Without a GL context nothing is uploaded, and freeing is harmless.
    g.addTriangle(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), kRed);
    EXPECT_FALSE(g.init());
    EXPECT_FALSE(g.drawable_);
    g.SetTexture(QImage(2, 2, QImage::Format_RGBA8888));
    EXPECT_FALSE(g.texture_);
    g.FreeGLResources();
    // The six vertices are the one triangle in both windings. They are still there after
    // FreeGLResources, which therefore releases GL objects and not the vertex data.
    EXPECT_EQ(Vertices(g), 6u);
}

TEST(GeometryGLTest, VertexRecordHoldsPositionNormalColourAndTexture)
{
    GeometryGL g;
    // Colour channels are stored as fractions: 51 / 255 = 0.2 and 102 / 255 = 0.4. The last two
    // arguments go into the texture slots unchanged.
    g.addVertex(Vec3(1, 2, 3), Vec3(0, 0, 1), QColor(255, 0, 51, 102), 0.25, -1.0);
    const std::vector<float> expected = {1, 2, 3, 0, 0, 1, 1, 0, 0.2f, 0.4f, 0.25f, -1};
    ASSERT_EQ(g.vertexData_.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(g.vertexData_[i], expected[i]) << i;
    EXPECT_EQ(g.glMode_, -1) << "addVertex leaves the mode alone";
}

TEST(GeometryGLTest, TrianglesAndQuadsAreStoredInBothWindings)
{
    GeometryGL tri;
    tri.addTriangle(Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0), kRed);
    ASSERT_EQ(Vertices(tri), 6u);
    // The second triple keeps the first corner and swaps the other two, which reverses the
    // winding.
    const Vec3 order[] = {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 0), Vec3(0, 2, 0), Vec3(2, 0, 0)};
    for (size_t i = 0; i < 6; ++i) {
        ExpectNear(Position(tri, i), order[i]);
        // Both windings carry the same normal, taken from the first one: (2, 0, 0) cross (0, 2, 0)
        // points along +z. The reversed copy does not get a flipped normal.
        ExpectNear(Normal(tri, i), Vec3(0, 0, 1));
        EXPECT_EQ(At(tri, i, 10), -1.0f);
    }

    // Corners p1..p4 with their own colours: p1-p2-p3, p3-p4-p1, then reversed.
    const Vec3 p[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};
    const QColor c[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};
    GeometryGL quad;
    // The last argument asks for the reversed face as well: 2 triangles * 2 faces * 3 = 12
    // vertices, against 6 for the quad built with false below.
    quad.addQuad(p[0], p[1], p[2], p[3], c[0], c[1], c[2], c[3], true);
    EXPECT_EQ(quad.glMode_, GeometryGL::kTriangles);
    const int corners[] = {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3};
    ASSERT_EQ(Vertices(quad), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(Position(quad, i), p[corners[i]]);
        ExpectNear(Normal(quad, i), Vec3(0, 0, 1));
        // Red and blue together are enough to identify the corner, since the four colours give the
        // pairs (1, 0), (0, 0), (0, 1) and (1, 1).
        EXPECT_FLOAT_EQ(At(quad, i, 6), float(c[corners[i]].redF()));
        EXPECT_FLOAT_EQ(At(quad, i, 8), float(c[corners[i]].blueF()));
    }
    GeometryGL oneFace;
    oneFace.addQuad(p[0], p[1], p[2], p[3], kRed, false);
    EXPECT_EQ(Vertices(oneFace), 6u);
}

TEST(GeometryGLTest, EllipseStartsOnTheFirstAxisAndFansFromTheCentre)
{
    // The centre lies off the origin so that a builder that forgot to add it would fail.
    const Vec3 centre(5, 5, 1);
    GeometryGL g;
    g.addEllipse(centre, Vec3(1, 0, 0), Vec3(0, 2, 0), kRed, 4);
    // Four segments, each a triangle stored in both windings: 4 * 6 = 24. Segment n therefore
    // starts at vertex 6 * n, which puts the third one at 12.
    ASSERT_EQ(Vertices(g), 24u);
    ExpectNear(Position(g, 0), centre + Vec3(1, 0, 0));
    ExpectNear(Position(g, 1), centre + Vec3(0, 2, 0));
    ExpectNear(Position(g, 2), centre);
    ExpectNear(Normal(g, 0), Vec3(0, 0, 1));
    // The third segment runs from -axis1 to -axis2.
    ExpectNear(Position(g, 12), centre + Vec3(-1, 0, 0));
    ExpectNear(Position(g, 13), centre + Vec3(0, -2, 0));

    // A circular ring of radius 1 and width 0.25: outer points at 1, inner at 0.75.
    GeometryGL ring;
    ring.addEllipticalRing(Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0), 0.25, kRed, 8);
    // Each ring segment is a quad with both faces, hence 12 vertices. Its corners run outer, next
    // outer, next inner, inner, and the 1-2-3, 3-4-1 order places the fourth corner at vertex 4.
    // With 8 segments the next point is 45 degrees on, where both coordinates are sqrt(0.5).
    ASSERT_EQ(Vertices(ring), 8u * 12u);
    ExpectNear(Position(ring, 0), Vec3(1, 0, 0));
    ExpectNear(Position(ring, 1), Vec3(std::sqrt(0.5), std::sqrt(0.5), 0));
    ExpectNear(Position(ring, 2), Vec3(0.75 * std::sqrt(0.5), 0.75 * std::sqrt(0.5), 0));
    ExpectNear(Position(ring, 4), Vec3(0.75, 0, 0));
}

TEST(GeometryGLTest, DegenerateInputAppendsNothingButSetsTheMode)
{
    // Most inputs sit just beyond a limit: 2 segments where a polygon needs 3, or a length of 5e-6
    // under the 1e-5 limit. The last pattern would ask for 3 / 2e-6 = 1.5 million dashes. The
    // lambdas capture nothing, so they convert to the plain function pointers held in the table.
    const struct
    {
        const char* name;
        void (*build)(GeometryGL&);
    } cases[] = {
        {"ellipse of 2 segments", [](GeometryGL& g) { g.addEllipse(Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0), kRed, 2); }},
        {"ring of 2 segments",
         [](GeometryGL& g) { g.addEllipticalRing(Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0), 0.1, kRed, 2); }},
        {"cylinder of 2 slices",
         [](GeometryGL& g) {
             g.addCylinder(Vec3(), Vec3(0, 0, 1), kRed, 1, 2, GeometryGL::FlatCap, GeometryGL::FlatCap, -1);
         }},
        {"cylinder shorter than 1e-5",
         [](GeometryGL& g) {
             g.addCylinder(Vec3(), Vec3(0, 0, 5e-6), kRed, 1, 8, GeometryGL::NoCap, GeometryGL::NoCap, -1);
         }},
        {"sphere of radius 0", [](GeometryGL& g) { g.addSphere(Vec3(), kRed, 0.0, 8, 4, Vec3(0, 0, 1), false); }},
        {"sphere of 1 stack", [](GeometryGL& g) { g.addSphere(Vec3(), kRed, 1.0, 8, 1, Vec3(0, 0, 1), false); }},
        {"odd dash pattern",
         [](GeometryGL& g) { g.addLine(Vec3(), Vec3(3, 0, 0), kRed, 0.1, Vec3(0, 0, 1), {1, 1, 1}); }},
        {"negative dash",
         [](GeometryGL& g) { g.addLine(Vec3(), Vec3(3, 0, 0), kRed, 0.1, Vec3(0, 0, 1), {1, -1}); }},
        {"ribbon of width 0", [](GeometryGL& g) { g.addLine(Vec3(), Vec3(3, 0, 0), kRed, 0.0, Vec3(0, 0, 1), {1, 1}); }},
        {"too many dashes",
         [](GeometryGL& g) { g.addLine(Vec3(), Vec3(3, 0, 0), kRed, 0.1, Vec3(0, 0, 1), {1e-6, 1e-6}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so that the mode checked below can come from this build
        // call alone.
        GeometryGL g;
        c.build(g);
        EXPECT_TRUE(g.vertexData_.empty());
        // The builders must set the mode before they reject the input. Screen-space lines that are
        // too short behave differently and leave it at -1.
        EXPECT_EQ(g.glMode_, GeometryGL::kTriangles);
    }
}

TEST(GeometryGLTest, ScreenSpaceLineEncodesWidthLengthAndDirection)
{
    GeometryGL g;
    // The zero vector as normal selects a screen-space line, drawn as kLines with the width kept
    // in lineWidth_. A real normal selects a ribbon of triangles instead.
    g.addLine(Vec3(0, 0, 0), Vec3(3, 4, 0), kRed, 2.0, Vec3());
    EXPECT_EQ(g.glMode_, GeometryGL::kLines);
    EXPECT_EQ(g.lineWidth_, 2.0);
    ASSERT_EQ(Vertices(g), 6u);
    // u: -(width + 1) at the first end, +(width + 1) at the second; v: +-(length + 1)
    // with length 5; the normal slot holds the next point along the line.
    const float u[] = {-3, 3, -3, 3, -3, 3};
    const float v[] = {-6, 6, 6, 6, -6, -6};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(At(g, i, 10), u[i]);
        EXPECT_FLOAT_EQ(At(g, i, 11), v[i]);
        // The sign of u identifies the end of the line that a vertex belongs to, so the checks
        // below need no second index table.
        const bool first = u[i] < 0;
        ExpectNear(Position(g, i), first ? Vec3(0, 0, 0) : Vec3(3, 4, 0));
        // The last point has no successor, so the line is extended by its own length: (3, 4, 0) +
        // (3, 4, 0) = (6, 8, 0). Both ends thus give the same direction.
        ExpectNear(Normal(g, i), first ? Vec3(3, 4, 0) : Vec3(6, 8, 0));
    }
}

TEST(GeometryGLTest, ChangingTheModeIsLoggedAndTheNewModeWins)
{
    // The capture has to exist before the calls that log, or the message would be missed.
    test::LogCapture log;
    GeometryGL g;
    g.addQuad(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), kRed, false);
    g.addLine(Vec3(0, 0, 0), Vec3(1, 0, 0), kRed, 2.0, Vec3());
    EXPECT_EQ(g.glMode_, GeometryGL::kLines);
    // Six vertices from the one-sided quad and six from the line: the change of mode keeps what
    // was already stored.
    EXPECT_EQ(Vertices(g), 12u);
    const auto lines = log.lines();
    // Exactly one message: going from -1 to triangles is a first choice and stays silent, and the
    // step from triangles to lines is the change that gets logged.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("Cannot change OpenGL geometry mode more than once per primitive!")
                                       != std::string::npos;
                            }),
              1);

    // Points closer than sqrt(1e-5) (about 3.2 mm): nothing, and the mode stays.
    GeometryGL shortLine;
    // The squared length is 0.003 * 0.003 = 9e-6, just under the limit of 1e-5.
    shortLine.addLine(Vec3(0, 0, 0), Vec3(0.003, 0, 0), kRed, 2.0, Vec3());
    EXPECT_TRUE(shortLine.vertexData_.empty());
    EXPECT_EQ(shortLine.glMode_, -1);
}

TEST(GeometryGLTest, RibbonLiesAcrossTheNormal)
{
    GeometryGL g;
    g.addLine(Vec3(0, 0, 0), Vec3(2, 0, 0), QColor(255, 0, 0), QColor(0, 0, 255), 0.2, Vec3(0, 0, 1));
    EXPECT_EQ(g.glMode_, GeometryGL::kTriangles);
    // Six vertices, not twelve: a ribbon is a quad with one face. Its width of 0.2 is split
    // evenly, 0.1 to each side of the line.
    ASSERT_EQ(Vertices(g), 6u);
    // Direction x cross normal z = -y: the first corner is p1 + (0, -0.1, 0).
    ExpectNear(Position(g, 0), Vec3(0, -0.1, 0));
    ExpectNear(Position(g, 1), Vec3(2, -0.1, 0));
    ExpectNear(Position(g, 2), Vec3(2, 0.1, 0));
    // Vertex 3 repeats the third corner, so the fourth corner is found at vertex 4.
    ExpectNear(Position(g, 4), Vec3(0, 0.1, 0));
    EXPECT_FLOAT_EQ(At(g, 0, 6), 1.0f); // c1 at p1
    EXPECT_FLOAT_EQ(At(g, 1, 8), 1.0f); // c2 at p2
}

TEST(GeometryGLTest, DashPatternsRepeatAlongTheLine)
{
    // Even entries of a pattern are drawn and odd ones are gaps, and the last dash is cut at the
    // end of the line. In the third case the period is 2: after 2 to 2.5 and a gap to 2.75, the
    // dash of length 1 would reach 3.75 and stops at 3. At 3.5 with {1, 1} the line ends inside a
    // gap, so no stub is added. An empty pattern gives one solid dash.
    const struct
    {
        double length;
        std::vector<double> pattern;
        std::vector<std::pair<double, double>> dashes;
    } cases[] = {
        {2.5, {1, 1}, {{0, 1}, {2, 2.5}}},
        {3.5, {1, 1}, {{0, 1}, {2, 3}}},
        {3.0, {0.5, 0.25, 1, 0.25}, {{0, 0.5}, {0.75, 1.75}, {2, 2.5}, {2.75, 3}}},
        {1.0, {}, {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        GeometryGL g;
        g.addLine(Vec3(0, 0, 0), Vec3(c.length, 0, 0), kRed, 0.1, Vec3(0, 0, 1), c.pattern);
        ASSERT_EQ(Vertices(g), 6 * c.dashes.size());
        for (size_t d = 0; d < c.dashes.size(); ++d) {
            EXPECT_NEAR(Position(g, 6 * d).x, c.dashes[d].first, 1e-6);
            // Vertex 0 of each ribbon lies at the start of its dash and vertex 1 at the end, so
            // these two x values describe the whole dash.
            EXPECT_NEAR(Position(g, 6 * d + 1).x, c.dashes[d].second, 1e-6);
        }
    }
}

TEST(GeometryGLTest, CylindersCapsAndSpheres)
{
    // 8 side quads (48 vertices) and 8 fan triangles per flat cap (48 each).
    GeometryGL flat;
    flat.addCylinder(Vec3(0, 0, 0), Vec3(0, 0, 2), kRed, 0.5, 8, GeometryGL::FlatCap, GeometryGL::FlatCap, -1);
    EXPECT_EQ(Vertices(flat), 144u);
    // Per slice: the side quad on the tube, then the fans at p1 and p2.
    for (size_t slice = 0; slice < 8; ++slice) {
        for (size_t i = 0; i < 6; ++i) {
            // One slice takes 18 vertices: 6 for the side, 6 for the fan at p1 and 6 for the fan
            // at p2. All six side vertices lie one radius from the z axis.
            const Vec3 p = Position(flat, 18 * slice + i);
            EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 1e-6);
        }
        // The centre is the third vertex of a fan triangle, so it sits at 6 + 2 = 8 for p1 and 12
        // + 2 = 14 for p2.
        ExpectNear(Position(flat, 18 * slice + 8), Vec3(0, 0, 0));
        ExpectNear(Position(flat, 18 * slice + 14), Vec3(0, 0, 2));
    }

    // A sphere cap of 8 slices and 2 x 8 bands (12 vertices a cell) at the end.
    GeometryGL round;
    round.addCylinder(Vec3(0, 0, 0), Vec3(0, 0, 2), kRed, 0.5, 8, GeometryGL::FlatCap, GeometryGL::SphereCap, -1);
    EXPECT_EQ(Vertices(round), 48u + 48u + 16u * 8u * 12u);
    // The sides and the flat cap fill the first 48 + 48 = 96 vertices, so the sphere cap starts
    // there. Its points lie one cylinder radius from the end point.
    for (size_t i = 96; i < Vertices(round); ++i)
        EXPECT_NEAR((Position(round, i) - Vec3(0, 0, 2)).Length(), 0.5, 1e-6);

    // A hemisphere of 4 stacks covers polar angles 0 to pi/2 about its axis.
    GeometryGL half;
    half.addSphere(Vec3(1, 1, 1), kRed, 2.0, 6, 4, Vec3(0, 0, 1), true);
    EXPECT_EQ(Vertices(half), 4u * 6u * 12u);
    // The start values lie outside the expected range of 1 to 3, so the first vertex replaces
    // both.
    double lowest = 10.0, highest = -10.0;
    for (size_t i = 0; i < Vertices(half); ++i) {
        lowest = std::min(lowest, Position(half, i).z);
        highest = std::max(highest, Position(half, i).z);
    }
    // With centre z = 1 and radius 2, the rim at pi/2 stays at z = 1 and the pole at angle 0
    // reaches 1 + 2 = 3. A full sphere would go down to -1.
    EXPECT_NEAR(lowest, 1.0, 1e-6);
    EXPECT_NEAR(highest, 3.0, 1e-6);
}

TEST(GeometryGLTest, PolylinesTakeTheirMode)
{
    // The numbers are OpenGL's own: 1 is GL_LINES, 2 GL_LINE_LOOP and 3 GL_LINE_STRIP. closed
    // matters only together with strip, since separate segments have nothing to close.
    const struct
    {
        bool strip, closed;
        int mode;
    } cases[] = {{false, false, 1}, {false, true, 1}, {true, true, 2}, {true, false, 3}};
    const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)};
    for (const auto& c : cases) {
        GeometryGL g;
        g.addLines(points, kRed, 3.0, c.strip, c.closed);
        EXPECT_EQ(g.glMode_, c.mode);
        EXPECT_EQ(g.lineWidth_, 3.0);
        // One vertex per point: closing is left to the loop mode and does not repeat the first
        // point, and there is no six-vertex expansion as in addLine.
        ASSERT_EQ(Vertices(g), 3u);
        EXPECT_NEAR(Normal(g, 2).x, 1.0 / std::sqrt(3.0), 1e-6);
    }
    GeometryGL g;
    g.SetGlMode(2);
    EXPECT_EQ(g.glMode_, 2);
}

} // namespace
} // namespace orvale::opengl
