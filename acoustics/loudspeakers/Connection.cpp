/*
 * Builds a mounting point from its parts and turns a position word into the enum value through a
 * small fixed table.
 */
#include "acoustics/loudspeakers/Connection.h"

#include <utility>

namespace orvale::acoustics {

Connection::Connection(std::string name, Position position, std::int32_t kind, const math::Mat4& transform)
    : m_name(std::move(name)), m_position(position), m_kind(kind), m_transform(transform)
{
}

// position is written only on a match, so a caller that gets false must not read a variable it
// left uninitialised.
bool Connection::positionFromName(const std::string& word, Position& position)
{
    static const std::pair<const char*, Position> names[] = {{"above", Above}, {"below", Below}, {"left", Left},
                                                             {"right", Right}, {"front", Front}, {"back", Back}};
    for (const auto& entry : names)
    {
        if (word == entry.first)
        {
            position = entry.second;
            return true;
        }
    }
    return false;
}

} // namespace orvale::acoustics
