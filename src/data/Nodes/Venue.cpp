#include "src/data/Nodes/Venue.h"

#include "src/data/Nodes/PhysicalNode.h"

#include <algorithm>
#include <cmath>

namespace orvale {

namespace {

// A hit must end this close before the target, or closer to the source, to block it.
constexpr double kOcclusionMargin = 0.01;

} // namespace

Venue::Venue()
    : m_root(std::make_shared<Node>())
{
    m_root->setName("Venue root");
}

Venue::~Venue() = default;

math::Mat4 Venue::ForwardTransform(std::shared_ptr<Node> node) const
{
    math::Mat4 m;
    for (std::shared_ptr<Node> n = std::move(node); n; n = n->parent()) {
        if (const auto* physical = dynamic_cast<const PhysicalNode*>(n.get()))
            m = physical->transform() * m;
    }
    return m;
}

std::vector<std::shared_ptr<HitPoint>> Venue::HitTest(const math::Ray& ray) const
{
    std::vector<std::shared_ptr<HitPoint>> hits;
    CollectHits(m_root, math::Mat4(), ray, hits);
    std::sort(hits.begin(), hits.end(),
              [](const std::shared_ptr<HitPoint>& a, const std::shared_ptr<HitPoint>& b) { return a->t < b->t; });
    return hits;
}

void Venue::CollectHits(const std::shared_ptr<Node>& node, const math::Mat4& worldToParent, const math::Ray& ray,
                        std::vector<std::shared_ptr<HitPoint>>& hits) const
{
    math::Mat4 worldToLocal = worldToParent;
    if (auto* physical = dynamic_cast<PhysicalNode*>(node.get())) {
        try {
            worldToLocal = physical->inverseTransform() * worldToParent;
        } catch (...) {
            // Without an inverse neither this node nor anything below it can be placed.
            return;
        }
        try {
            std::shared_ptr<HitPoint> hit = physical->HitTest(ray, worldToLocal, worldToLocal);
            // Only hits that can be ordered are kept.
            if (hit && std::isfinite(hit->t))
                hits.push_back(std::move(hit));
        } catch (...) {
            // A node that cannot answer is not hit.
        }
    }
    for (const auto& child : node->children())
        CollectHits(child, worldToLocal, ray, hits);
}

bool Venue::IsOccluded(const math::Vec3& from, const math::Vec3& to) const
{
    const math::Vec3 d = to - from;
    const double length = d.Length();
    if (math::IsEqual(length, 0.0))
        return false;
    const auto hits = HitTest(math::Ray(from, d / length));
    if (hits.empty())
        return false;
    return hits.front()->t + kOcclusionMargin < length;
}

} // namespace orvale
