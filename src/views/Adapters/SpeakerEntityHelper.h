#pragma once

#include <memory>

namespace orvale {

namespace acoustics {
class BeamConstraints;
}
namespace view {
class BeamSpeakerEntity;
class Entity;
} // namespace view

class BeamSpeakerClusterNode;
class Node;

// Turns a beam-steering array of the project into the entity that draws it and keeps
// that entity in step with the array; applies the theme colours of loudspeaker entities.
// Used by both editing adapters. Stateless static functions; UI thread only.
class SpeakerEntityHelper
{
public:
    // The drawn form of the array: built from the drawing faces of its first module, then
    // filled from the array. Null for a node that is not a beam-steering array, an array
    // without modules and a first module without drawing faces.
    static std::shared_ptr<view::Entity> CreateSpeakerEntityFromNode(std::shared_ptr<Node> node);

    // Copies the array's flags, transform, counts, name, comments, orientation, gain,
    // delay and beam settings into the entity; the flag signals fire only for changed
    // flags. Nothing when either is null.
    static void UpdateEntityFromNode(std::shared_ptr<BeamSpeakerClusterNode> array,
                                     std::shared_ptr<view::BeamSpeakerEntity> entity);

    // Recomputes the bottom outline of a raked-floor beam (0 or 1) from its top aiming
    // point as the entity holds it. Nothing unless the constraints are the spiral kind.
    static void UpdateRakedBottomQuad(std::shared_ptr<acoustics::BeamConstraints const> constraints,
                                      std::shared_ptr<view::BeamSpeakerEntity> entity, unsigned beam);

    // The selected and unselected colours of a loudspeaker entity for the theme; other
    // entities are left alone.
    static void RefreshEntityTheme(std::shared_ptr<view::Entity> entity, bool lightTheme);
};

} // namespace orvale
