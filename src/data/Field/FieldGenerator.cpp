#include "src/data/Field/FieldGenerator.h"

#include "src/data/Field/FieldChunk.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "acoustics/math/Segments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvale::field {

namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;

// A grid built aside, to be installed into a chunk in one step.
struct Grid
{
    std::vector<math::Vec3> positions;
    FieldChunk::Mesh mesh;
};

void LogError(const char* text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

// The triangles over a grid of cellRows x cellColumns cells, two per cell; a triangle
// whose tested corners coincide (a collapsed cell edge) is left out.
void AddTriangles(Grid& grid, int cellRows, int cellColumns)
{
    const int width = cellColumns + 1;
    const auto& p = grid.positions;
    for (int a = 0; a < cellRows; ++a) {
        for (int k = 0; k < cellColumns; ++k) {
            const int f = a * width + k;
            const int e = (a + 1) * width + k;
            if (p[e + 1] != p[f + 1])
                grid.mesh.triangles.push_back({f, e + 1, f + 1});
            if (p[f] != p[e])
                grid.mesh.triangles.push_back({f, e, e + 1});
        }
    }
}

// Empties the chunk and installs the grid: its points, stamped now, and its mesh,
// which is moved in rather than copied while the chunk's lock is held.
void Install(FieldChunk& chunk, Grid&& grid)
{
    acoustics::FieldPoints points;
    for (const auto& position : grid.positions)
        points.addPoint(position.x, position.y, position.z);
    Lock lock(chunk.lock);
    chunk.Reset();
    chunk.points = points;
    chunk.triangles = std::move(grid.mesh.triangles);
    chunk.columns = grid.mesh.columns;
    chunk.rows = grid.mesh.rows;
    chunk.pointColumns = std::move(grid.mesh.pointColumns);
    chunk.pointRows = std::move(grid.mesh.pointRows);
}

// Area of the flat polygon through the corners (0 for fewer than three corners or
// when the first three are in line).
double PolygonArea(const std::vector<math::Vec3>& corners)
{
    if (corners.size() < 3)
        return 0.0;
    math::Vec3 normal = (corners[0] - corners[1]).Cross(corners[2] - corners[1]);
    const double squared = normal.LengthSquared();
    if (math::IsZero(squared))
        return 0.0;
    normal = normal / std::sqrt(squared);
    math::Vec3 sum;
    for (std::size_t k = 0; k < corners.size(); ++k)
        sum += corners[k].Cross(corners[(k + 1) % corners.size()]);
    return std::fabs(normal.Dot(sum)) / 2.0;
}

// Closest points of the segments a-b and c-d (clamped to the segments): the point on
// a-b into onFirst and the point on c-d into onSecond.
void ClosestPoints(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d,
                   math::Vec3& onFirst, math::Vec3& onSecond)
{
    double s = 0.0;
    double t = 0.0;
    math::ClosestSegmentParameters(a, b - a, c, d - c, s, t);
    onFirst = a + (b - a) * s;
    onSecond = c + (d - c) * t;
}

// Steps of an edge of that length: its length in spacings rounded half up, at least 1.
double StepCount(double length, double spacing)
{
    const double steps = std::floor((length + spacing / 2.0) / spacing);
    return steps < 1.0 ? 1.0 : steps;
}

} // namespace

void FieldGenerator::TesselateQuad(const std::shared_ptr<FieldChunk>& chunk, double spacing, const math::Vec3& p1,
                                   const math::Vec3& p2, const math::Vec3& p3, const math::Vec3& p4)
{
    if (!chunk) {
        LogError("TesselateQuad called with invalid parameters");
        return;
    }

    std::vector<math::Vec3> corners{p1};
    if (p2 != corners.back())
        corners.push_back(p2);
    if (p3 != corners.back())
        corners.push_back(p3);
    if (p4 != corners.back() && p4 != p1)
        corners.push_back(p4);
    const double area = PolygonArea(corners);

    // Written so that a NaN anywhere is refused too.
    const bool badInput = !(spacing >= 0.001) || !(area > 0.0) || math::IsZero(area) || !(area / spacing <= 1000000.0);
    double ni = 0.0;
    double nj = 0.0;
    if (!badInput) {
        nj = StepCount(std::max((p4 - p1).Length(), (p3 - p2).Length()), spacing);
        ni = StepCount(std::max((p2 - p1).Length(), (p3 - p4).Length()), spacing);
    }
    // The real point count, bounded before anything is sized from it.
    if (badInput || !((ni + 1.0) * (nj + 1.0) <= kMaxGridPoints)) {
        chunk->Reset();
        LogError("TesselateQuad passed bad parameters");
        return;
    }

    const int cellRows = static_cast<int>(ni);
    const int cellColumns = static_cast<int>(nj);
    Grid grid;
    const auto count = static_cast<std::size_t>(cellRows + 1) * static_cast<std::size_t>(cellColumns + 1);
    grid.positions.reserve(count);
    grid.mesh.pointColumns.reserve(count);
    grid.mesh.pointRows.reserve(count);
    for (int i = 0; i <= cellRows; ++i) {
        const double u = static_cast<double>(i) / ni;
        const math::Vec3 a = p1 + (p2 - p1) * u;
        const math::Vec3 b = p4 + (p3 - p4) * u;
        for (int j = 0; j <= cellColumns; ++j) {
            const double v = static_cast<double>(j) / nj;
            const math::Vec3 c = p2 + (p3 - p2) * v;
            const math::Vec3 d = p1 + (p4 - p1) * v;
            math::Vec3 point;
            math::Vec3 onColumn;
            ClosestPoints(a, b, c, d, point, onColumn);
            // The row and column lines of a four-cornered plane always meet; a miss
            // is reported and the point used anyway.
            if (!math::IsZero(point.Distance(onColumn)))
                LogError("Hit distance too large in TesselateQuad");
            grid.positions.push_back(point);
            grid.mesh.pointColumns.push_back(j);
            grid.mesh.pointRows.push_back(i);
        }
    }
    grid.mesh.columns = cellColumns + 1;
    grid.mesh.rows = cellRows + 1;
    AddTriangles(grid, cellRows, cellColumns);
    Install(*chunk, std::move(grid));
}

void FieldGenerator::GenerateSphere(const std::shared_ptr<FieldChunk>& chunk, double radius, int columnSteps,
                                    int rowSteps, double columnAngleStart, double columnAngleEnd,
                                    double rowAngleStart, double rowAngleEnd)
{
    const double points = (static_cast<double>(rowSteps) + 1.0) * (static_cast<double>(columnSteps) + 1.0);
    if (!(radius > 0.0) || columnSteps <= 0 || rowSteps <= 0 || !chunk || !(points <= kMaxGridPoints)) {
        LogError("GenerateSphere called with invalid parameters");
        return;
    }
    Grid grid;
    for (int i = 0; i <= rowSteps; ++i) {
        const double phi = (rowAngleEnd - rowAngleStart) / rowSteps * i + rowAngleStart;
        for (int j = 0; j <= columnSteps; ++j) {
            const double theta = (columnAngleEnd - columnAngleStart) / columnSteps * j + columnAngleStart;
            grid.positions.emplace_back(radius * std::sin(theta) * std::cos(phi),
                                        radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta));
            grid.mesh.pointColumns.push_back(j);
            grid.mesh.pointRows.push_back(i);
        }
    }
    grid.mesh.columns = columnSteps + 1;
    grid.mesh.rows = rowSteps + 1;
    AddTriangles(grid, rowSteps, columnSteps);
    Install(*chunk, std::move(grid));
}

} // namespace orvale::field
