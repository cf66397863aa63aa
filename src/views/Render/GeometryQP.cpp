/*
 * Paints through the stored callback, tested first because calling an empty std::function throws.
 */
#include "src/views/Render/GeometryQP.h"

namespace orvale::qpainter {

void GeometryQP::Draw(QPainter& painter)
{
    if (drawCallback)
        drawCallback(painter);
}

} // namespace orvale::qpainter
