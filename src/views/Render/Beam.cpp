/*
 * Stores and returns a beam's five bounding points strictly by position, without checking or
 * reordering them, so callers of both methods must agree on the order.
 */
#include "src/views/Render/Beam.h"

namespace orvale::view {

void Beam::setBottomBoundingArea(math::Vec3 boundP1, math::Vec3 boundP2, math::Vec3 boundP3, math::Vec3 boundP4,
                                 math::Vec3 boundP5)
{
    m_bound[0] = boundP1;
    m_bound[1] = boundP2;
    m_bound[2] = boundP3;
    m_bound[3] = boundP4;
    m_bound[4] = boundP5;
}

// Yields default-constructed points until setBottomBoundingArea has been called.
void Beam::bottomBoundingArea(math::Vec3& boundP1, math::Vec3& boundP2, math::Vec3& boundP3, math::Vec3& boundP4,
                              math::Vec3& boundP5) const
{
    boundP1 = m_bound[0];
    boundP2 = m_bound[1];
    boundP3 = m_bound[2];
    boundP4 = m_bound[3];
    boundP5 = m_bound[4];
}

} // namespace orvale::view
