/*
 * Holds the virtual destructor, which lets values be destroyed through a base pointer.
 */
#include "src/export/stringable.h"

namespace orvale {

stringable::~stringable() = default;

} // namespace orvale
