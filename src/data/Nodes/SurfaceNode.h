#pragma once

#include "src/data/Nodes/PhysicalNode.h"

namespace orvale {

// The kind of physical node that stands for a venue surface. It adds nothing of its
// own; QuadNode is its one concrete kind.
class SurfaceNode : public PhysicalNode
{
public:
    SurfaceNode();
    ~SurfaceNode() override;
};

} // namespace orvale
