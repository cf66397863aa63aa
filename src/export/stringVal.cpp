/*
 * Stores the bare text and adds the quotes only when writing.
 */
#include "src/export/stringVal.h"

#include <utility>

namespace orvale {

stringVal::stringVal(std::string text) : m_text(std::move(text)) {}

std::string stringVal::toString() const
{
    return '"' + m_text + '"';
}

} // namespace orvale
