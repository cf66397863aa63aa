// View widget without a GL context: the draw list, the redraw poll and the conversion of
// Qt mouse and wheel events.

#include "src/views/Render/GridEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/VenueView3D.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace orvale::view {
namespace {

using math::Vec3;

// Each call makes a new entity on the same unit square. The draw list compares pointers, so a
// surface made on the spot is never one that is already listed.
std::shared_ptr<QuadEntity> Surface(const char* name)
{
    return std::make_shared<QuadEntity>(name, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), 1.0, 0.0,
                                        QColor(Qt::red));
}

TEST(VenueView3DTest, DrawListStartsWithSelectionBoxAndGrid)
{
    VenueView3D view(nullptr);
    ASSERT_EQ(view.drawList().size(), 2u);
    EXPECT_EQ(view.drawList().front(), view.selectionBox());
    EXPECT_EQ(view.drawList().back(), view.grid());
    EXPECT_TRUE(view.hasEntity(view.grid()));
    EXPECT_EQ(view.backgroundColor(), QColor(0x14, 0x14, 0x14));

    auto a = Surface("a");
    auto b = Surface("b");
    // Null is ignored, but the same entity may be listed twice: 2 + 0 + 1 + 1 = 4.
    view.addEntity(nullptr);
    view.addEntity(a);
    view.addEntity(a);
    EXPECT_EQ(view.drawList().size(), 4u);
    // Without its reference entity in the list, the new one is not inserted at all, not even at
    // the end.
    view.insertEntityBefore(b, Surface("not in the list"));
    EXPECT_EQ(view.drawList().size(), 4u);
    view.insertEntityBefore(b, a);
    // b goes before the first copy of a, directly behind the selection box and the grid.
    EXPECT_EQ(*std::next(view.drawList().begin(), 2), b);
    // Removes both copies of a: of the five entries the selection box, the grid and b remain.
    view.removeEntity(a);
    EXPECT_EQ(view.drawList().size(), 3u);
    EXPECT_FALSE(view.hasEntity(a));
}

// Brings the view to rest: the poll done and every entity drawn in it.
void Settle(VenueView3D& view)
{
    // The poll has to come first, because it can itself mark the grid dirty for a new scale.
    // Clearing the flags before it would leave the view in need of another repaint.
    view.doRedrawIfNeeded();
    for (const auto& e : view.drawList()) {
        e->setDirty(false);
        // No paint runs here without a GL context, so the drawing of each entity in this view is
        // recorded by hand.
        e->redrawOnView(view.id());
    }
}

TEST(VenueView3DTest, RepaintsOnlyAfterAChange)
{
    VenueView3D view(nullptr);
    view.resize(300, 200);
    auto quad = Surface("quad");
    view.addEntity(quad);
    EXPECT_TRUE(view.isRedrawNeeded());
    Settle(view);
    ASSERT_FALSE(view.isRedrawNeeded());
    // Polling a view at rest must not cause a repaint by itself.
    view.doRedrawIfNeeded();
    EXPECT_FALSE(view.isRedrawNeeded());

    // The order matters: "remove" takes quad out and "insert before" puts it back ahead of the
    // grid, so that the colour change in "entity" concerns a listed entity again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"add", [&] { view.addEntity(Surface("new")); }},
        {"remove", [&] { view.removeEntity(quad); }},
        {"insert before", [&] { view.insertEntityBefore(quad, view.grid()); }},
        {"background", [&] { view.SetBackgroundColor(Qt::white); }},
        {"zoom", [&] { view.viewport().setPixelsPerMeter(80.0); }},
        {"camera", [&] { view.viewport().MoveCamera(Vec3(1, 0, 0)); }},
        {"grid", [&] { view.SetMetric(!view.metric()); }},
        {"entity", [&] { quad->setColor(QColor(Qt::green)); }},
    };
    for (const auto& change : changes) {
        change.second();
        EXPECT_TRUE(view.isRedrawNeeded()) << change.first;
        // Settling after each change makes the next check depend on its own change alone.
        Settle(view);
        EXPECT_FALSE(view.isRedrawNeeded()) << change.first;
    }

    // Unchanged values and absent entities are no reason to repaint.
    view.SetBackgroundColor(Qt::white);
    view.removeEntity(Surface("absent"));
    EXPECT_FALSE(view.isRedrawNeeded());
}

TEST(VenueView3DTest, ZoomRefreshesScaleCameraAndGrid)
{
    VenueView3D view(nullptr);
    view.resize(300, 200);
    Settle(view);
    view.viewport().setPixelsPerMeter(25.0);
    // The new scale is only flagged at first. The poll then takes it over, clears the scale and
    // camera flags and leaves the grid dirty for the next paint.
    ASSERT_TRUE(view.viewport().scalingChanged());
    view.doRedrawIfNeeded();
    EXPECT_FALSE(view.viewport().scalingChanged());
    EXPECT_FALSE(view.viewport().camera().changed());
    EXPECT_TRUE(view.isGridDirty()) << "refreshed for the new scale";
    EXPECT_TRUE(view.grid()->gridScreenRect().isValid());
}

TEST(VenueView3DTest, AScaleTheMappingsCannotInvertNeverReachesTheRedrawTimer)
{
    VenueView3D view(nullptr);
    view.resize(300, 200);
    Settle(view);
    // A valid scale first, so that the refused ones have a known value to fall back on.
    view.viewport().setPixelsPerMeter(25.0);
    view.doRedrawIfNeeded();
    for (const double ppm : {std::numeric_limits<double>::infinity(), 1.0e300}) {
        SCOPED_TRACE(ppm);
        view.viewport().setPixelsPerMeter(ppm);
        // Both the infinite and the finite but huge scale are refused and the previous 25 stays,
        // which keeps the poll and WorldToScreen() working.
        EXPECT_EQ(view.viewport().pixelsPerMeter(), 25.0);
        EXPECT_NO_THROW(view.doRedrawIfNeeded());
        EXPECT_NO_THROW(view.viewport().WorldToScreen(Vec3(1, 1, 0)));
    }
}

TEST(VenueView3DTest, MouseAndWheelEventsBecomeMouseEvents)
{
    VenueView3D view(nullptr);
    std::vector<MouseEvent> seen;
    // The signal hands over a reference, so the events are copied for the checks after the loop.
    QObject::connect(&view, &VenueView3D::mouseEvent, &view, [&seen](const MouseEvent& me) { seen.push_back(me); });

    // Three different points, so that a mix-up of local, window and screen positions shows.
    const QPointF local(10, 20), window(15, 25), screen(110, 220);
    QMouseEvent press(QEvent::MouseButtonPress, local, window, screen, Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier | Qt::ControlModifier);
    QMouseEvent move(QEvent::MouseMove, local, window, screen, Qt::NoButton, Qt::LeftButton | Qt::RightButton,
                     Qt::AltModifier | Qt::MetaModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, window, screen, Qt::RightButton, Qt::NoButton,
                        Qt::KeypadModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, window, screen, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QWheelEvent down(local, screen, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    // Has both a horizontal and a vertical delta; the horizontal 240 is the one reported, not the
    // 30.
    QWheelEvent sideways(local, screen, QPoint(), QPoint(240, 30), Qt::MiddleButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    press.setTimestamp(42);
    // sendEvent() delivers before it returns, so the events can live on the stack and seen is
    // complete after the loop.
    for (QEvent* e : std::vector<QEvent*>{&press, &move, &release, &dbl, &down, &sideways})
        QApplication::sendEvent(&view, e);

    struct Expected
    {
        int type, modifiers, buttons, button, wheelDelta;
        QPointF windowPosition;
    };
    // The types are Qt's own event numbers. Control alone gives 4, as the first wheel row shows,
    // so Shift adds 1 to make 5; Alt with Meta gives 8 and the keypad flag gives 0. Wheel events
    // have no window position and no triggering button, though a held middle button still appears
    // in buttons.
    const Expected expected[] = {
        {2, 5, Qt::LeftButton, Qt::LeftButton, 0, window},
        {5, 8, Qt::LeftButton | Qt::RightButton, 0, 0, window},
        {3, 0, 0, Qt::RightButton, 0, window},
        {4, 0, Qt::LeftButton, Qt::LeftButton, 0, window},
        {31, 4, 0, 0, -120, QPointF()},
        {31, 0, Qt::MiddleButton, 0, 240, QPointF()},
    };
    // Checked with ASSERT because the loop indexes expected by the size of seen.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].type, expected[i].type) << i;
        EXPECT_EQ(seen[i].modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(seen[i].buttons, expected[i].buttons) << i;
        EXPECT_EQ(seen[i].button, expected[i].button) << i;
        EXPECT_EQ(seen[i].wheelDelta, expected[i].wheelDelta) << i;
        EXPECT_EQ(seen[i].windowPosition, expected[i].windowPosition) << i;
        EXPECT_EQ(seen[i].position, local) << i;
        EXPECT_EQ(seen[i].globalPosition, screen) << i;
    }
    EXPECT_EQ(seen[0].timestamp, 42u);
}

} // namespace
} // namespace orvale::view
