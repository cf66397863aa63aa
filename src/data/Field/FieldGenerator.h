#pragma once

#include "acoustics/math/Geometry.h"

#include <memory>

namespace orvale::field {

struct FieldChunk;

// Fills a field chunk with the grid of points at which the engine computes SPL, the
// grid's row and column indices and a triangle mesh over the points. Stateless; runs
// on the SPL adapter's tesselation worker. The new grid is built aside and installed
// under the chunk's lock in one step. Bad input is logged at error level and leaves
// the chunk empty; nothing is thrown but allocation failures.
class FieldGenerator
{
public:
    // Most points of one grid. Larger grids (thin slivers at a fine spacing) are refused.
    static constexpr double kMaxGridPoints = 4000000.0;

    // Lays a grid over the four-cornered plane p1..p4 (world coordinates, metres) with
    // the spacing (metres): rows run from the edge p1-p4 to the edge p2-p3, columns
    // from p1-p2 to p4-p3, each edge cut into its length in spacings rounded half up
    // (at least one step). Refused: an empty chunk, a spacing below 1 mm, a plane
    // without area, an area per spacing above 1 000 000, more than kMaxGridPoints.
    static void TesselateQuad(const std::shared_ptr<FieldChunk>& chunk, double spacing, const math::Vec3& p1,
                              const math::Vec3& p2, const math::Vec3& p3, const math::Vec3& p4);

    // A latitude-longitude grid on a sphere about the origin: rows at the angles
    // phi (about z) from rowAngleStart to rowAngleEnd, columns at the polar angles
    // theta from columnAngleStart to columnAngleEnd (radians).
    static void GenerateSphere(const std::shared_ptr<FieldChunk>& chunk, double radius, int columnSteps,
                               int rowSteps, double columnAngleStart, double columnAngleEnd, double rowAngleStart,
                               double rowAngleEnd);
};

} // namespace orvale::field
