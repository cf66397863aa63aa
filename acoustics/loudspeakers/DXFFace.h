#pragma once

#include "acoustics/math/Geometry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvale::acoustics {

/// One face of a component's mechanical drawing: a code carried from the data file (not
/// interpreted by the engine) and its corner points (four for faces read from a file).
class DXFFace
{
public:
    DXFFace() = default;
    DXFFace(std::int32_t code, std::vector<math::Vec3> points) : m_code(code), m_points(std::move(points)) {}
    virtual ~DXFFace() = default;
    DXFFace(const DXFFace&) = default;
    DXFFace(DXFFace&&) = default;
    DXFFace& operator=(const DXFFace&) = default;
    DXFFace& operator=(DXFFace&&) = default;

    std::int32_t getCode() const { return m_code; }
    const std::vector<math::Vec3>& getPoints() const { return m_points; }

private:
    std::int32_t m_code = 0;
    std::vector<math::Vec3> m_points;
};

} // namespace orvale::acoustics
