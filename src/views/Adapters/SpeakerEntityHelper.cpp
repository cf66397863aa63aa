#include "src/views/Adapters/SpeakerEntityHelper.h"

#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/loudspeakers/DXFFace.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/views/Render/BeamSpeakerEntity.h"

#include <QColor>

#include <vector>

namespace orvale {

namespace {

// The entity's algorithm for the array's: asymmetrical steer is drawn as flat floor,
// asymmetrical spiral as raked floor, everything else as steer and spread.
int EntityAlgorithm(acoustics::BeamSteer::BeamAlgorithm algorithm)
{
    switch (algorithm) {
    case acoustics::BeamSteer::AsymmetricalSteer:
        return view::Beam::FlatFloor;
    case acoustics::BeamSteer::AsymmetricalSpiral:
        return view::Beam::RakedFloor;
    default:
        return view::Beam::SteerSpread;
    }
}

} // namespace

std::shared_ptr<view::Entity> SpeakerEntityHelper::CreateSpeakerEntityFromNode(std::shared_ptr<Node> node)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    if (!array || array->children().empty())
        return nullptr;
    const auto module = std::dynamic_pointer_cast<LoudspeakerNode>(array->children().front());
    if (!module)
        return nullptr;
    // A copy for the construction only: the entity keeps no reference to it.
    const std::vector<acoustics::DXFFace> faces = module->getDXFFaces();
    if (faces.empty())
        return nullptr;

    const int count = static_cast<int>(faces.size());
    const auto vertex = [&faces, count](int face, int corner, bool& edge) {
        // Any index wraps into the list: -1 is the last face, corner 5 is corner 1.
        const auto& f = faces[static_cast<std::size_t>((count + face % count) % count)];
        const int k = corner & 3;
        edge = (f.getCode() & (1 << k)) != 0;
        const auto& points = f.getPoints();
        return static_cast<std::size_t>(k) < points.size() ? points[static_cast<std::size_t>(k)] : math::Vec3();
    };
    auto entity = std::make_shared<view::BeamSpeakerEntity>(array->name(), math::Vec3(0, 0, 0), 1, 1, count,
                                                            array->zRotation(), array->pitch(), vertex);
    UpdateEntityFromNode(array, entity);
    return entity;
}

void SpeakerEntityHelper::UpdateEntityFromNode(std::shared_ptr<BeamSpeakerClusterNode> array,
                                               std::shared_ptr<view::BeamSpeakerEntity> entity)
{
    if (!array || !entity)
        return;

    // Each setter stores, marks dirty and signals only a changed flag.
    entity->setLocked(array->locked());
    entity->setVisible(array->visible());
    entity->setMuted(array->muted());

    // Yaw and pitch first: they turn the entity's transform by the difference to the
    // angles it holds. The array's transform, which already carries the array's angles,
    // then replaces the result, so a turn is never applied twice.
    entity->setRotation(array->zRotation());
    entity->setPitch(array->pitch());
    entity->setTransform(array->transform());

    entity->setNumModules(static_cast<int>(array->children().size()));
    entity->setName(array->name());
    // The panel shows the comments from the entity, so a loaded or pasted array's note
    // must reach it here, as every other stored field does.
    entity->setComments(array->userNote());
    entity->setNumBeams(static_cast<int>(array->numBeams()));
    entity->setClusterGain(array->clusterGain());
    entity->setDelay(array->delay());

    for (unsigned b = 0; b < array->numBeams() && b < 2; ++b) {
        view::Beam* beam = entity->beam(static_cast<int>(b));
        beam->setAutomatic(array->automatic(b));
        beam->setEvenness(array->evenness(b));
        beam->setAlgorithm(EntityAlgorithm(array->algorithm(b)));
        beam->setGain(array->gain(b));
        beam->setTopRearDistance(array->topRearDistance(b));
        beam->setTopRearAngle(array->topRearAngle(b));
        beam->setBottomFrontDistance(array->bottomFrontDistance(b));
        beam->setBottomFrontAngle(array->bottomFrontAngle(b));
        beam->setSteering(array->steering(b));
        beam->setSpreading(array->spreading(b));
        beam->setSmoothing(array->smoothing(b));
        if (array->algorithm(b) == acoustics::BeamSteer::AsymmetricalSpiral) {
            if (const auto constraints = array->constBeamConstraints(b))
                UpdateRakedBottomQuad(constraints, entity, b);
        }
    }
}

void SpeakerEntityHelper::UpdateRakedBottomQuad(std::shared_ptr<acoustics::BeamConstraints const> constraints,
                                                std::shared_ptr<view::BeamSpeakerEntity> entity, unsigned beam)
{
    const auto spiral = std::dynamic_pointer_cast<const acoustics::BeamConstraintsSpiral>(constraints);
    if (!spiral || !entity || beam > 1)
        return;
    view::Beam* shape = entity->beam(static_cast<int>(beam));
    math::Vec3 points[5];
    spiral->getPointsFromTopValues(math::Angle(shape->topRearAngle()), shape->topRearDistance(), points[0], points[1],
                                   points[2], points[3], points[4]);
    shape->setBottomBoundingArea(points[0], points[1], points[2], points[3], points[4]);
}

void SpeakerEntityHelper::RefreshEntityTheme(std::shared_ptr<view::Entity> entity, bool lightTheme)
{
    const auto speaker = std::dynamic_pointer_cast<view::SpeakerEntity>(entity);
    if (!speaker)
        return;
    // Each setter stores and marks dirty only a changed colour.
    speaker->setSelectedColor(QColor(lightTheme ? "#242424" : "#F8F8F8"));
    speaker->setUnselectedColor(QColor("#777777"));
}

} // namespace orvale
