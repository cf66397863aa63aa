/*
 * Holds one transformer's values and translates tap codes. The constructor stores the tap as
 * given, so a raw code has to pass through tapFromCode first.
 */
#include "acoustics/loudspeakers/Transformer.h"

#include <utility>

namespace orvale::acoustics {

Transformer::Transformer(std::int32_t id, std::string name, std::int32_t tap)
    : m_name(std::move(name)), m_id(id), m_tap(tap)
{
}

Transformer::Transformer(const Transformer& other)
    : Node(other), m_name(other.m_name), m_id(other.m_id), m_tap(other.m_tap)
{
}

std::int32_t Transformer::tapFromCode(std::int32_t code)
{
    switch (code)
    {
    case 0: return 0;
    case 1: return 25;
    case 2: return 70;
    case 3: return 100;
    default: return -1;
    }
}

} // namespace orvale::acoustics
