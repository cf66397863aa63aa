#pragma once

#include "acoustics/cluster/LoudspeakerClusterImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "acoustics/math/Vector3T.h"
#include "tests/acoustics/fixtures/WallSurface.h"

#include <memory>
#include <string>
#include <vector>

namespace orvale::bench {

/// The benchmark's reference scene: two arrays of three "QLA40" modules, each with two
/// beams, 10 m apart at 6 m height, at one end of a 40 m x 25 m floor whose field points
/// lie 1.2 m above it, and a 4 m high wall across half of the floor's width. The caller
/// switches air absorption on (Environment) before it calculates.
class BenchScene
{
public:
    static constexpr double kFloorLength = 40.0;   // along x, away from the arrays
    static constexpr double kFloorWidth = 25.0;    // along y
    static constexpr double kListeningHeight = 1.2;
    static constexpr double kArrayHeight = 6.0;
    static constexpr double kArraySpacing = 10.0;
    static constexpr double kWallX = 25.0;
    static constexpr double kWallLength = 12.5;    // from y = 0
    static constexpr double kWallHeight = 4.0;
    static constexpr int kModulesPerArray = 3;
    static constexpr int kBeamsPerArray = 2;

    /// Builds the arrays from the catalogue's "QLA40" model; throws std::runtime_error
    /// with the reason when the model is missing or refuses the modules or beams.
    explicit BenchScene(const acoustics::LoudspeakerFactory& catalogue);

    const std::vector<std::shared_ptr<acoustics::LoudspeakerClusterImpl>>& clusters() const { return m_clusters; }
    const std::shared_ptr<orvgen::WallSurface>& wall() const { return m_wall; }

    /// The floor grid at the spacing (metres), row by row, target all clusters.
    static std::shared_ptr<acoustics::FieldPoints> floorGrid(double spacing);

    /// Where the calculation takes a cluster's sound to start for the occlusion test:
    /// its location plus the centre of its bounds.
    static math::Vec3 sourcePoint(const acoustics::LoudspeakerClusterImpl& cluster);
    /// Whether the wall blocks the direct path from the point to the cluster.
    bool blocked(const math::Vec3& point, const acoustics::LoudspeakerClusterImpl& cluster) const;

private:
    std::vector<std::shared_ptr<acoustics::LoudspeakerClusterImpl>> m_clusters;
    std::shared_ptr<orvgen::WallSurface> m_wall;
};

} // namespace orvale::bench
