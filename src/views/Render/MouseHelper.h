#pragma once

#include <QPointF>

#include <functional>
#include <memory>

namespace orvale::view {

struct HitPoint;

// The three callbacks through which a view's mouse handler asks its editing adapter:
// the hit under a widget pixel, the view's zoom level (1 to 100), and a zoom to a level
// about a widget position (the adapter limits the level). An empty function counts as
// absent. Made with std::make_shared by the adapter and shared with the handler.
struct MouseHelper
{
    std::function<std::shared_ptr<HitPoint>(int x, int y)> hitTest;
    std::function<double()> zoomLevel;
    std::function<void(double level, const QPointF& position)> zoomAtPoint;
};

} // namespace orvale::view
