/*
 * Builds a fixed scene of loudspeaker arrays and a wall, and answers geometric questions about it
 * for the benchmark. The constructor fills each array with modules, then beams, then places it,
 * and throws if a model, module or beam is refused, so a partly filled scene is never handed out.
 * The floor grid is made separately from the same floor dimensions, and the occlusion test joins a
 * point to an array's source point and asks the wall about that path.
 */
#include "bench/BenchScene.h"

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/math/MathUtil.h"
#include "acoustics/math/Ray.h"

#include <cmath>
#include <stdexcept>

namespace orvale::bench {

using namespace acoustics;

namespace {

/// A beam of the algorithm, steered (and spread) by the angles in degrees.
std::shared_ptr<BeamSteer> makeBeam(BeamSteer::BeamAlgorithm algorithm, double steerDeg, double spreadDeg)
{
    auto beam = BeamSteerFactory::instance().createBeam(algorithm);
    if (!beam || !beam->getBeamConstraints())
        throw std::runtime_error("the beam factory made no beam");
    double steer = steerDeg * math::kDegToRad;
    beam->getBeamConstraints()->setSteering(steer);
    // A spread of 0 means the beam is only steered; its spreading constraint is then left as the
    // factory made it.
    if (spreadDeg != 0.0) {
        double spread = spreadDeg * math::kDegToRad;
        beam->getBeamConstraints()->setSpreading(spread);
    }
    return beam;
}

} // namespace

BenchScene::BenchScene(const LoudspeakerFactory& catalogue)
{
    for (int a = 0; a < 2; ++a) {
        auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(LoudspeakerCluster::create());
        for (int m = 0; m < kModulesPerArray; ++m) {
            auto module = catalogue.getLoudspeaker("QLA40");
            if (!module)
                throw std::runtime_error("the catalogue holds no \"QLA40\" model");
            if (!cluster->addComponent(module))
                throw std::runtime_error("the array refused a \"QLA40\" module");
        }
        // A spread beam over the near floor and a narrow one steered at the far end.
        if (!cluster->addBeam(makeBeam(BeamSteer::SymmetricalSpreadSteer, -12.0, 10.0)) ||
            !cluster->addBeam(makeBeam(BeamSteer::AsymmetricalSteer, -4.0, 0.0)))
            throw std::runtime_error("the array refused its beams");
        // Places the arrays evenly about the floor's middle: 12.5 - 5 = 7.5 for the first and 12.5
        // + 5 = 17.5 for the second. The wall ends at y = 12.5, so only the first array stands
        // within its span.
        const double y = kFloorWidth / 2.0 + (a == 0 ? -0.5 : 0.5) * kArraySpacing;
        cluster->setLocation(math::Vec3(0.0, y, kArrayHeight));
        m_clusters.push_back(cluster);
    }
    m_wall = std::make_shared<orvgen::WallSurface>(math::Vec3(kWallX, 0.0, 0.0), math::Vec3(0.0, kWallLength, 0.0),
                                           math::Vec3(0.0, 0.0, kWallHeight));
}

std::shared_ptr<FieldPoints> BenchScene::floorGrid(double spacing)
{
    auto points = std::make_shared<FieldPoints>();
    // The 1e-9 keeps a quotient that rounds to just under a whole number from losing a row, and
    // the + 1 counts the row at 0. A spacing of 0.5 gives 51 rows and 81 columns; 3 gives 9 rows,
    // the last at y = 24. The spacing must be above 0.
    const int rows = static_cast<int>(std::floor(kFloorWidth / spacing + 1e-9)) + 1;
    const int columns = static_cast<int>(std::floor(kFloorLength / spacing + 1e-9)) + 1;
    // Point (r, c) is added at position r * columns + c.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points->addPoint(c * spacing, r * spacing, kListeningHeight);
    return points;
}

math::Vec3 BenchScene::sourcePoint(const LoudspeakerClusterImpl& cluster)
{
    return cluster.getLocation() + cluster.getBounds().Center();
}

bool BenchScene::blocked(const math::Vec3& point, const LoudspeakerClusterImpl& cluster) const
{
    // Runs from the listening point towards the source, so m is the distance at which the path
    // ends.
    const math::Vec3 d = sourcePoint(cluster) - point;
    const double m = d.Length();
    // Length returns exactly 0 for nearly coincident points, and testing m first then skips the
    // division and reports the path as clear.
    return m > 0.0 && m_wall->hitTest(math::Ray(point, d / m), m);
}

} // namespace orvale::bench
