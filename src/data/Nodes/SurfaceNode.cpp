/*
 * Defines the defaulted constructor and destructor of the surface base class.
 */
#include "src/data/Nodes/SurfaceNode.h"

namespace orvale {

SurfaceNode::SurfaceNode() = default;

SurfaceNode::~SurfaceNode() = default;

} // namespace orvale
