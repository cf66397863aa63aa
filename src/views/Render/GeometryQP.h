#pragma once

#include "src/views/Render/Geometry.h"

#include <functional>

class QPainter;

namespace orvale::qpainter {

// A flat 2D piece of a scene entity, painted in widget pixels with the view's QPainter:
// under the OpenGL scene when overlay is 0, on top of it otherwise. A plain GeometryQP
// paints through its callback; without one it paints nothing. Holds no GL resources.
// Created with std::make_shared and owned by an entity's geometry list; UI thread only,
// inside the view's paint.
class GeometryQP : public view::Geometry
{
public:
    ~GeometryQP() override = default;

    void FreeGLResources() override {}
    bool init() override { return true; }
    virtual void Draw(QPainter& painter);

    int overlay = 0;
    std::function<void(QPainter&)> drawCallback;
};

} // namespace orvale::qpainter
