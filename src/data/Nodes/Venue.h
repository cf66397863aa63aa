#pragma once

#include "acoustics/math/Geometry.h"
#include "src/data/Nodes/HitPoint.h"
#include "src/data/Nodes/Node.h"

#include <QObject>

#include <memory>
#include <vector>

namespace orvale {

// Holder of the root of the project's node tree ("Venue root", a plain node that is
// never replaced) and the geometric queries over the tree. World coordinates are
// the root's coordinates. UI thread only.
class Venue : public QObject
{
    Q_OBJECT

public:
    Venue();
    ~Venue() override;

    // The root; never null.
    std::shared_ptr<Node> root() const { return m_root; }

    // The node's world transform: the transforms of the physical nodes from the root
    // down to the node, the node's own rightmost. Identity for a null node.
    math::Mat4 ForwardTransform(std::shared_ptr<Node> node) const;

    // Every hit of the world ray on a physical node of the tree, nearest first.
    // A node whose transform has no inverse is skipped with its subtree; a node
    // whose hit test fails is skipped; neither failure leaves this call.
    std::vector<std::shared_ptr<HitPoint>> HitTest(const math::Ray& ray) const;

    // Whether a surface lies on the segment from `from` towards `to`, more than
    // 1 cm before `to`.
    bool IsOccluded(const math::Vec3& from, const math::Vec3& to) const;

private:
    void CollectHits(const std::shared_ptr<Node>& node, const math::Mat4& worldToParent, const math::Ray& ray,
                     std::vector<std::shared_ptr<HitPoint>>& hits) const;

    std::shared_ptr<Node> m_root;
};

} // namespace orvale
