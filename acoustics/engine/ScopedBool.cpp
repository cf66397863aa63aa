/*
 * Sets an atomic flag for a scope; the end writes false, not the earlier value.
 */
#include "acoustics/engine/ScopedBool.h"

namespace orvale::acoustics {

ScopedBool::ScopedBool(std::atomic<bool>* flag) : m_flag(flag)
{
    if (m_flag != nullptr)
        m_flag->exchange(true);
}

ScopedBool::~ScopedBool()
{
    if (m_flag != nullptr)
        m_flag->exchange(false);
}

} // namespace orvale::acoustics
