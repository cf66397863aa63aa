#pragma once

#include <cstdint>

namespace orvale {

// Base of every object that carries a program-wide id: the id is drawn from
// UniqueId when the object is constructed and never changes, also not on copy.
class HasUniqueId
{
public:
    HasUniqueId();
    HasUniqueId(const HasUniqueId&);
    HasUniqueId& operator=(const HasUniqueId&);

    std::uint64_t id() const { return m_id; }

private:
    std::uint64_t m_id;
};

} // namespace orvale
