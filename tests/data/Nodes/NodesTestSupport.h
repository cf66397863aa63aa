#pragma once

// Helpers shared by the node tree tests: counting logged lines, comparing matrices,
// damaging a property map, and a flat test surface that a ray can hit.
#include "src/data/Nodes/PhysicalNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvale::nodes_test {

// The number of captured log lines that end with the text.
inline int CountLinesEndingWith(test::LogCapture& log, const std::string& text)
{
    const auto all = log.lines();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string& line) {
        return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    }));
}

// Every element of the matrix within the tolerance of the expected one.
inline void ExpectMatrixNear(const math::Mat4& actual, const math::Mat4& expected, double tolerance)
{
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "element (" << r << ", " << c << ")";
}

// The map with the key's text replaced, or with the key removed when text is null.
inline Node::PropertyMap Damaged(Node::PropertyMap map, const std::string& key, const char* text)
{
    if (text)
        map[key] = text;
    else
        map.erase(key);
    return map;
}

// A physical node that is hit where the ray, brought into its coordinates, crosses
// its local plane z = 0 within |x| <= 1 and |y| <= 1, ahead of the ray's origin.
class PlaneNode : public PhysicalNode
{
public:
    int hitTests = 0;
    bool throwOnHitTest = false;

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, const math::Mat4& pointToLocal,
                                      const math::Mat4& rayToLocal) override
    {
        ++hitTests;
        if (throwOnHitTest)
            throw std::runtime_error("test failure");
        const math::Ray local = ray.Transformed(rayToLocal);
        if (local.Direction().z == 0.0)
            return nullptr;
        const double t = -local.Origin().z / local.Direction().z;
        const math::Vec3 at = local.PointAt(t);
        if (t <= 0.0 || std::abs(at.x) > 1.0 || std::abs(at.y) > 1.0)
            return nullptr;
        const math::Vec3 point = ray.PointAt(t);
        return std::make_shared<HitPoint>(shared_from_this(), point, pointToLocal.TransformPoint(point), t);
    }
};

} // namespace orvale::nodes_test
