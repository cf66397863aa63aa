#include "src/data/Nodes/HasUniqueId.h"

#include "src/data/Nodes/UniqueId.h"

namespace orvale {

HasUniqueId::HasUniqueId()
    : m_id(UniqueId::Generate())
{
}

// A copy is a new object and gets an id of its own.
HasUniqueId::HasUniqueId(const HasUniqueId&)
    : m_id(UniqueId::Generate())
{
}

// Assignment copies the other object's state, never its id.
HasUniqueId& HasUniqueId::operator=(const HasUniqueId&)
{
    return *this;
}

} // namespace orvale
