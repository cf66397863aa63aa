#include "support/LogCapture.h"

#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace orvale;
using field::FieldChunk;
using field::FieldGenerator;
using math::Vec3;

namespace {

constexpr const char* kBadParameters = "TesselateQuad passed bad parameters";

// Width along p1->p2 and depth along p1->p4 of a rectangle in the z = 0 plane.
std::array<Vec3, 4> Rectangle(double width, double depth)
{
    return {Vec3(0, 0, 0), Vec3(width, 0, 0), Vec3(width, depth, 0), Vec3(0, depth, 0)};
}

std::shared_ptr<FieldChunk> Tesselated(const std::array<Vec3, 4>& c, double spacing)
{
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Plan);
    FieldGenerator::TesselateQuad(chunk, spacing, c[0], c[1], c[2], c[3]);
    return chunk;
}

Vec3 PointAt(const FieldChunk& chunk, int row, int column)
{
    acoustics::FieldPoint p;
    EXPECT_TRUE(chunk.points.getPoint(static_cast<std::size_t>(row * chunk.columns + column), p));
    return Vec3(p.x, p.y, p.z);
}

} // namespace

TEST(FieldGeneratorTest, QuadsAreCutIntoEdgeLengthsInSpacingsRoundedHalfUp)
{
    struct Case
    {
        const char* name;
        std::array<Vec3, 4> corners;
        double spacing;
        int rows;
        int columns;
        std::size_t triangles;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        // 10 steps along p1->p2, 5 along p1->p4; two triangles per cell.
        {"10 m x 5 m at 1 m", Rectangle(10, 5), 1.0, 11, 6, 100},
        {"2.5 m edge rounds up", Rectangle(2.5, 1), 1.0, 4, 2, 6},
        {"2.49 m edge rounds down", Rectangle(2.49, 1), 1.0, 3, 2, 4},
        {"edges under half a spacing", Rectangle(0.3, 0.2), 1.0, 2, 2, 2},
        // Longest of the opposite edges: |p3 - p4| = sqrt(20) = 4.47 -> 4; |p3 - p2| = 2.
        {"triangle given with p4 on p1", {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 0, 0)}, 1.0, 5, 3, 16},
        {"finest spacing accepted", Rectangle(0.01, 0.01), 0.001, 11, 11, 200},
        {"spacing under 1 mm", Rectangle(0.01, 0.01), 0.0009, 0, 0, 0},
        {"zero spacing", Rectangle(1, 1), 0.0, 0, 0, 0},
        // Area per spacing 2 000 000.
        {"2000 m x 1000 m at 1 m", Rectangle(2000, 1000), 1.0, 0, 0, 0},
        {"collinear corners", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)}, 1.0, 0, 0, 0},
        {"all corners on one point", {Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(1, 1, 1)}, 1.0, 0, 0, 0},
        // Passes the area rule (500 m2 per 1 mm) but would hold 5e7 x 11 points.
        {"sliver too fine", Rectangle(50000, 0.01), 0.001, 0, 0, 0},
        {"corner not a number", {Vec3(0, 0, 0), Vec3(nan, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}, 1.0, 0, 0, 0},
        {"spacing not a number", Rectangle(1, 1), nan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        const auto chunk = Tesselated(c.corners, c.spacing);
        const auto points = static_cast<std::size_t>(c.rows * c.columns);
        EXPECT_EQ(chunk->rows, c.rows) << c.name;
        EXPECT_EQ(chunk->columns, c.columns) << c.name;
        EXPECT_EQ(chunk->points.getNumPoints(), points) << c.name;
        EXPECT_EQ(chunk->pointRows.size(), points) << c.name;
        EXPECT_EQ(chunk->pointColumns.size(), points) << c.name;
        EXPECT_EQ(chunk->triangles.size(), c.triangles) << c.name;
        EXPECT_EQ(log.contains(kBadParameters), points == 0) << c.name;
        for (const auto& t : chunk->triangles)
            for (int index : t)
                EXPECT_TRUE(index >= 0 && static_cast<std::size_t>(index) < points) << c.name;
    }
}

TEST(FieldGeneratorTest, PointsAreTheBilinearPointsOfTheirRowAndColumn)
{
    // A trapezoid: p1 (0,0), p2 (4,0), p3 (4,4), p4 (0,2) at 2 m -> 2 x 2 cells. The
    // point at u = v = 1/2 is the mean of the corners: (2, 1.5).
    const auto chunk = Tesselated({Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0), Vec3(0, 2, 0)}, 2.0);
    ASSERT_EQ(chunk->rows, 3);
    ASSERT_EQ(chunk->columns, 3);
    struct Expected
    {
        int row, column;
        Vec3 at;
    };
    const std::vector<Expected> expected{{0, 0, Vec3(0, 0, 0)}, {2, 0, Vec3(4, 0, 0)}, {2, 2, Vec3(4, 4, 0)},
                                         {0, 2, Vec3(0, 2, 0)}, {1, 1, Vec3(2, 1.5, 0)}, {1, 0, Vec3(2, 0, 0)},
                                         {1, 2, Vec3(2, 3, 0)},  {0, 1, Vec3(0, 1, 0)}};
    for (const auto& e : expected) {
        const Vec3 p = PointAt(*chunk, e.row, e.column);
        EXPECT_NEAR(p.x, e.at.x, 1e-12) << e.row << "," << e.column;
        EXPECT_NEAR(p.y, e.at.y, 1e-12) << e.row << "," << e.column;
        EXPECT_NEAR(p.z, e.at.z, 1e-12) << e.row << "," << e.column;
        const auto index = static_cast<std::size_t>(e.row * 3 + e.column);
        EXPECT_EQ(chunk->pointRows[index], e.row);
        EXPECT_EQ(chunk->pointColumns[index], e.column);
    }
    EXPECT_EQ(chunk->transform, math::Mat4::Identity());

    // One cell: points 0 (p1), 1 (p4 side), 2 (p2 side), 3; triangles (F, E+1, F+1) and
    // (F, E, E+1) with F = 0, E = 2.
    const auto cell = Tesselated(Rectangle(0.3, 0.2), 1.0);
    EXPECT_EQ(cell->triangles, (std::vector<FieldChunk::Triangle>{{0, 3, 1}, {0, 2, 3}}));

    // The triangle: all of row 0 lies on p1, and the first cell row keeps its triangles.
    const auto triangle = Tesselated({Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 0, 0)}, 1.0);
    for (int column = 0; column < triangle->columns; ++column)
        EXPECT_EQ(PointAt(*triangle, 0, column), Vec3(0, 0, 0));
}

TEST(FieldGeneratorTest, ANewGridReplacesTheOldOneAndPointIdsAreUnique)
{
    auto chunk = Tesselated(Rectangle(10, 5), 1.0);
    const auto firstTime = chunk->points.getCreationTime();
    const auto first = chunk->points.getPoints();
    FieldGenerator::TesselateQuad(chunk, 2.0, Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 2, 0));
    EXPECT_EQ(chunk->rows, 3);
    EXPECT_EQ(chunk->columns, 2);
    const auto second = chunk->points.getPoints();
    ASSERT_EQ(second.size(), 6u);
    EXPECT_GE(chunk->points.getCreationTime(), firstTime);
    // Point ids come from one counter: no id repeats.
    for (const auto& p : second)
        for (const auto& q : first)
            EXPECT_NE(p.id, q.id);

    // A refused grid leaves the chunk empty but keeps its counts.
    test::LogCapture log;
    FieldGenerator::TesselateQuad(chunk, 0.0, Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 2, 0));
    EXPECT_TRUE(chunk->points.isEmpty());
    EXPECT_TRUE(chunk->triangles.empty());
    EXPECT_EQ(chunk->rows, 3);
    EXPECT_EQ(chunk->columns, 2);

    FieldGenerator::TesselateQuad(nullptr, 1.0, Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 2, 0));
    EXPECT_TRUE(log.contains("TesselateQuad called with invalid parameters"));
}

TEST(FieldGeneratorTest, AWarpedQuadIsGriddedOnItsBilinearSurface)
{
    // p3 lifted by 3 m (its edges 5 m long: 2 steps of 2.5 m each way): the row and
    // column lines still meet, at the bilinear point; the middle one is the mean of the
    // corners (2, 2, 0.75).
    test::LogCapture log;
    const auto chunk = Tesselated({Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 3), Vec3(0, 4, 0)}, 2.5);
    ASSERT_EQ(chunk->points.getNumPoints(), 9u);
    const Vec3 middle = PointAt(*chunk, 1, 1);
    EXPECT_NEAR(middle.x, 2.0, 1e-12);
    EXPECT_NEAR(middle.y, 2.0, 1e-12);
    EXPECT_NEAR(middle.z, 0.75, 1e-12);
    EXPECT_FALSE(log.contains("Hit distance too large in TesselateQuad"));
}

TEST(FieldGeneratorTest, SpheresDropTheTrianglesOfTheirPoles)
{
    // Columns run over the polar angle 0..pi (poles at both ends), rows over 0..2 pi:
    // 4 x 2 cells, the 4 cells at each pole lose one of their two triangles.
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::All);
    FieldGenerator::GenerateSphere(chunk, 2.0, 2, 4, 0.0, math::kPi, 0.0, math::kTwoPi);
    EXPECT_EQ(chunk->rows, 5);
    EXPECT_EQ(chunk->columns, 3);
    EXPECT_EQ(chunk->points.getNumPoints(), 15u);
    EXPECT_EQ(chunk->triangles.size(), 8u);
    // Row 1 (phi = pi / 2), column 1 (theta = pi / 2): (0, 2, 0).
    const Vec3 p = PointAt(*chunk, 1, 1);
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    EXPECT_NEAR(p.z, 0.0, 1e-12);

    test::LogCapture log;
    FieldGenerator::GenerateSphere(chunk, 0.0, 2, 4, 0.0, math::kPi, 0.0, math::kTwoPi);
    FieldGenerator::GenerateSphere(chunk, 1.0, 0, 4, 0.0, math::kPi, 0.0, math::kTwoPi);
    FieldGenerator::GenerateSphere(nullptr, 1.0, 2, 4, 0.0, math::kPi, 0.0, math::kTwoPi);
    EXPECT_EQ(chunk->points.getNumPoints(), 15u);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("GenerateSphere called with invalid parameters") != std::string::npos;
                            }),
              3);
}
