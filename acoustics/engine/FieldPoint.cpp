/*
 * Draws point ids from one atomic counter, so concurrent callers get different ones.
 */
#include "acoustics/engine/FieldPoint.h"

#include <atomic>

namespace orvale::acoustics {

std::uint64_t FieldPoint::getNextId()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1);
}

} // namespace orvale::acoustics
