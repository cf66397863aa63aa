#pragma once

#include "acoustics/math/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvale::acoustics {

/// One mounting point of a hardware component: a component is mounted here only when its
/// name equals the connection's name. The transform is the mounting point's frame in the
/// component's frame.
class Connection
{
public:
    enum Position : std::int32_t
    {
        Above = 1,
        Below = 2,
        Left = 16,
        Right = 32,
        Front = 256,
        Back = 512
    };

    /// Connector kind of every connection read from a data file.
    static constexpr std::int32_t kindDefault = 1;
    /// Matches any kind when connections are matched.
    static constexpr std::int32_t kindAny = 7;

    /// Empty name, below, kind 1, identity transform.
    Connection() = default;
    Connection(std::string name, Position position, std::int32_t kind, const math::Mat4& transform);
    virtual ~Connection() = default;
    Connection(const Connection&) = default;
    Connection(Connection&&) = default;
    Connection& operator=(const Connection&) = default;
    Connection& operator=(Connection&&) = default;

    const std::string& getName() const { return m_name; }
    Position getPosition() const { return m_position; }
    std::int32_t getKind() const { return m_kind; }
    const math::Mat4& getTransform() const { return m_transform; }

    /// The position named by a Main.xml word ("above", "below", "left", "right", "front",
    /// "back", exact lower case); false for any other word.
    static bool positionFromName(const std::string& word, Position& position);

private:
    std::string m_name;
    Position m_position = Below;
    std::int32_t m_kind = kindDefault;
    math::Mat4 m_transform;
};

/// The mounting points of a component, in file order.
using ConnectionList = std::vector<Connection>;

} // namespace orvale::acoustics
