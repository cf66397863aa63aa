#include "acoustics/loudspeakers/Transducer.h"

#include <utility>

namespace orvale::acoustics {

Transducer::Transducer(std::string name, std::int32_t index, std::int32_t transformerId, std::int32_t polarId)
    : m_name(std::move(name)), m_index(index), m_polarId(polarId), m_transformerId(transformerId)
{
}

// The placement's own copy constructor copies location, orientation, transform and
// inverse under the source's placement lock.
Transducer::Transducer(const Transducer& other)
    : Node(other),
      Placement(other),
      m_name(other.m_name),
      m_index(other.m_index),
      m_gain(other.m_gain),
      m_polarId(other.m_polarId),
      m_transformerId(other.m_transformerId),
      m_polar(other.m_polar)
{
}

} // namespace orvale::acoustics
