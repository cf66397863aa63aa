/*
 * Hands out ids by counting one shared atomic up from 0.
 */
#include "src/data/Nodes/UniqueId.h"

namespace orvale {

std::atomic<std::uint64_t> UniqueId::s_next{0};

std::uint64_t UniqueId::Generate()
{
    return s_next.fetch_add(1);
}

} // namespace orvale
