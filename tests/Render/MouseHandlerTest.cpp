// The views' mouse state machine without OpenGL: a fake helper that reports a chosen
// hit, sequences of press, move and release with their emitted gestures, the wheel's
// zoom arithmetic, hover cursors per handle and rotation, and the cursor manager's
// use of the application's override-cursor stack.

#include "support/LogCapture.h"

#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/CursorManager.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerSideMouseHandler.h"
#include "src/views/Render/VenueMouseHandler.h"

#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvale::view {
namespace {

using math::Vec3;

// Corner callback for BeamSpeakerEntity: a box with quad 0 at z = 1 and quad 1 at z = 0. Neither
// index is checked, so quad must be 0 or 1 and corner 0 to 3. edge is set to true for each corner.
Vec3 Cube(int quad, int corner, bool& edge)
{
    static const Vec3 faces[2][4] = {
        {{-0.1, -0.2, 1}, {0.1, -0.2, 1}, {0.1, 0.2, 1}, {-0.1, 0.2, 1}},
        {{-0.1, -0.2, 0}, {0.1, -0.2, 0}, {0.1, 0.2, 0}, {-0.1, 0.2, 0}},
    };
    edge = true;
    return faces[quad][corner];
}

MouseEvent Event(int type, QPointF at, int modifiers, int wheelDelta = 0)
{
    MouseEvent e;
    e.type = type;
    e.position = at;
    e.modifiers = modifiers;
    e.wheelDelta = wheelDelta;
    return e;
}

// A SpeakerSideMouseHandler (speakerSide) or a VenueMouseHandler,
// with a helper whose every hit test reports hit.
std::unique_ptr<MouseHandler> HandlerOver(bool speakerSide, std::shared_ptr<HitPoint> hit)
{
    std::unique_ptr<MouseHandler> handler;
    if (speakerSide)
        handler = std::make_unique<SpeakerSideMouseHandler>();
    else
        handler = std::make_unique<VenueMouseHandler>();
    // Only the hit test is filled in; the zoom callbacks stay empty. The lambda holds its own
    // shared_ptr copy, so the hit lives as long as the helper does.
    handler->setMouseHelper(std::make_shared<MouseHelper>(MouseHelper{[hit](int, int) { return hit; }, {}, {}}));
    return handler;
}

enum class Under
{
    Nothing,
    Surface,
    LockedSurface,
    HiddenSurface,
    CornerHandle,
    BeamHandle,
    Speaker
};

// Scene objects for the fake hit test; every event reports the same hit.
struct Scene
{
    Scene()
    {
        viewport.Resize(800, 600);
        locked->setLocked(true);
        hidden->setVisible(false);
    }

    std::shared_ptr<HitPoint> Hit(Under under)
    {
        // Ray and distance are the same for all hits; the cases differ in the entity and in the
        // detail that was hit.
        const math::Ray ray(Vec3(0, 0, 10), Vec3(0, 0, -1));
        switch (under) {
        case Under::Surface:
            return std::make_shared<HitPoint>(surface, nullptr, ray, Body, 1.0);
        case Under::LockedSurface:
            return std::make_shared<HitPoint>(locked, nullptr, ray, Body, 1.0);
        case Under::HiddenSurface:
            return std::make_shared<HitPoint>(hidden, nullptr, ray, Body, 1.0);
        case Under::CornerHandle:
            return std::make_shared<HitPoint>(quadAdorner, nullptr, ray, CornerP2, 1.0);
        case Under::BeamHandle:
            return std::make_shared<HitPoint>(beamAdorner, nullptr, ray, Beam1TopRear, 1.0);
        case Under::Speaker:
            return std::make_shared<HitPoint>(array, nullptr, ray, Body, 1.0);
        case Under::Nothing:
            break;
        }
        // Null is how the hit test reports empty space.
        return nullptr;
    }

    // Members are initialised in the order of declaration, and the adorners take viewport, surface
    // and array in their initialisers. These three must therefore stay above the adorners that use
    // them.
    Viewport viewport;
    std::shared_ptr<QuadEntity> surface = std::make_shared<QuadEntity>("S", Vec3(), Vec3(4, 0, 0), Vec3(4, 2, 0),
                                                                       Vec3(0, 2, 0), 1.0, 0.0, QColor(255, 0, 0));
    std::shared_ptr<QuadEntity> locked = std::make_shared<QuadEntity>("L", Vec3(), Vec3(4, 0, 0), Vec3(4, 2, 0),
                                                                      Vec3(0, 2, 0), 1.0, 0.0, QColor(255, 0, 0));
    std::shared_ptr<QuadEntity> hidden = std::make_shared<QuadEntity>("H", Vec3(), Vec3(4, 0, 0), Vec3(4, 2, 0),
                                                                      Vec3(0, 2, 0), 1.0, 0.0, QColor(255, 0, 0));
    std::shared_ptr<QuadAdornerEntity> quadAdorner =
        std::make_shared<QuadAdornerEntity>(viewport, surface, false, 1000.0);
    std::shared_ptr<BeamSpeakerEntity> array =
        std::make_shared<BeamSpeakerEntity>("A", Vec3(), 1, 1, 2, 0.0, 0.0, Cube);
    std::shared_ptr<BeamSpeakerAdornerEntity> beamAdorner =
        std::make_shared<BeamSpeakerAdornerEntity>(viewport, array, true, 1000.0);
};

// Reduces the recorded signals to their action types in order of emission, so that a whole gesture
// can be compared with one list.
std::vector<int> Types(const QSignalSpy& spy)
{
    std::vector<int> types;
    for (const auto& args : spy)
        types.push_back(args.at(0).value<MouseAction>().type);
    return types;
}

constexpr int Ctrl = MouseEvent::Control;

TEST(MouseHandlerTest, PressMoveReleaseSequences)
{
    // Control counts only when held alone. On an unlocked surface it starts a pan, and the release
    // decides: a move below 4 px on each axis was a click and ends in EntityPress, otherwise in
    // PanRelease. So (3, -3) is a click although it is 4.24 px long, and (4, 0) is a pan. A locked
    // surface gets no such click. The venue handler drags a corner handle even with Control, while
    // the speaker side handler pans over a beam handle.
    struct Case
    {
        const char* name;
        bool speakerSide; // SpeakerSideMouseHandler instead of VenueMouseHandler
        Under under;
        int modifiers;
        QPoint move; // one move by this much before the release; (0, 0): none
        std::vector<int> actions;
        bool lastControlDown;
        // An int because Qt cursor shapes and the handler's own requests, such as Reset and
        // LockedEntity, share one value range.
        int cursorAfterPress;
    } cases[] = {
        {"empty space", false, Under::Nothing, 0, {}, {RubberBandPress, RubberBandRelease}, false, MouseHandler::Reset},
        {"empty space with Control", false, Under::Nothing, Ctrl, {}, {PanPress, PanRelease}, true,
         Qt::ClosedHandCursor},
        {"Control with Shift is no Control", false, Under::Nothing, Ctrl | MouseEvent::Shift, {},
         {RubberBandPress, RubberBandRelease}, false, MouseHandler::Reset},
        {"surface drag", false, Under::Surface, 0, {5, 0}, {EntityPress, EntityDrag, EntityRelease}, false,
         Qt::SizeAllCursor},
        {"Control-click on a surface", false, Under::Surface, Ctrl, {3, -3}, {PanPress, PanDrag, EntityPress}, true,
         MouseHandler::Reset},
        {"Control-drag of 4 px pans", false, Under::Surface, Ctrl, {4, 0}, {PanPress, PanDrag, PanRelease}, true,
         MouseHandler::Reset},
        {"locked surface drag", false, Under::LockedSurface, 0, {5, 0}, {EntityDrag, EntityRelease}, false,
         MouseHandler::LockedEntity},
        {"Control-click on a locked surface", false, Under::LockedSurface, Ctrl, {}, {PanPress, PanRelease}, true,
         MouseHandler::LockedEntity},
        {"hidden surface", false, Under::HiddenSurface, 0, {2, 2}, {RubberBandPress, RubberBandDrag, RubberBandRelease},
         false, MouseHandler::Reset},
        {"corner handle", false, Under::CornerHandle, 0, {2, 0}, {AdornerPress, AdornerDrag, AdornerRelease}, false,
         MouseHandler::Reset},
        {"corner handle with Control", false, Under::CornerHandle, Ctrl, {2, 0},
         {AdornerPress, AdornerDrag, AdornerRelease}, true, MouseHandler::Reset},
        {"beam handle", true, Under::BeamHandle, 0, {2, 0}, {AdornerPress, AdornerDrag, AdornerRelease}, false,
         MouseHandler::Reset},
        {"beam handle with Control pans", true, Under::BeamHandle, Ctrl, {}, {PanPress, PanRelease}, true,
         Qt::ClosedHandCursor},
        {"array in the side view", true, Under::Speaker, 0, {0, 3}, {EntityPress, EntityDrag, EntityRelease}, false,
         Qt::SizeVerCursor},
    };
    for (const Case& c : cases) {
        // Each case gets its own scene and handler, so no lock, state or cursor request carries
        // over.
        Scene scene;
        auto hit = scene.Hit(c.under);
        const auto handler = HandlerOver(c.speakerSide, hit);
        handler->setViewId(77);
        // The spy must be connected before the press, or the first action would be lost.
        QSignalSpy spy(handler.get(), &MouseHandler::MouseAction);

        const QPointF start(100.4, 200.6);
        handler->ProcessMouseEvent(Event(QEvent::MouseButtonPress, start, c.modifiers));
        // Read between press and move because the release puts the request back to Reset, as
        // checked further down.
        EXPECT_EQ(handler->cursorRequest(), c.cursorAfterPress) << c.name;
        QPointF at = start;
        // Cases without a move send none at all, rather than a move by zero, so no drag action is
        // expected from them.
        if (!c.move.isNull()) {
            at += c.move;
            handler->ProcessMouseEvent(Event(QEvent::MouseMove, at, c.modifiers));
        }
        // The release comes at the position of the last move and so adds no movement of its own.
        // Its action still reports the delta of that move.
        handler->ProcessMouseEvent(Event(QEvent::MouseButtonRelease, at, c.modifiers));

        EXPECT_EQ(Types(spy), c.actions) << c.name;
        EXPECT_EQ(handler->state(), MouseHandler::Idle) << c.name;
        EXPECT_EQ(handler->cursorRequest(), MouseHandler::Reset) << c.name;
        // Stops here on an empty spy, since last() and first() below need at least one entry.
        ASSERT_FALSE(spy.isEmpty()) << c.name;
        const auto last = spy.last().at(0).value<MouseAction>();
        EXPECT_EQ(last.controlDown, c.lastControlDown) << c.name;
        EXPECT_EQ(last.viewId, 77u) << c.name;
        // Compares pointers: the action must pass on the very object that the hit test returned,
        // or null over empty space.
        EXPECT_EQ(last.hitPoint, hit) << c.name;
        EXPECT_EQ(last.entity, hit ? hit->entity : nullptr) << c.name;
        // Positions rounded: (100.4, 200.6) -> (100, 201); the move delta is the last move's.
        EXPECT_EQ(last.position, QPoint(100, 201) + c.move) << c.name;
        EXPECT_EQ(last.moveDelta, c.move) << c.name;
        if (c.actions.front() != EntityDrag) { // a locked entity's press emits nothing
            EXPECT_EQ(spy.first().at(0).value<MouseAction>().moveDelta, QPoint()) << c.name;
        }
    }
}

// The handler has no helper here, so an idle move must also work without a hit test. The release
// has no press before it and leaves the state at Idle.
TEST(MouseHandlerTest, DoubleClickAndIdleReleaseEmitNothing)
{
    VenueMouseHandler handler;
    QSignalSpy spy(&handler, &MouseHandler::MouseAction);
    handler.ProcessMouseEvent(Event(QEvent::MouseButtonDblClick, {10, 10}, 0));
    handler.ProcessMouseEvent(Event(QEvent::MouseButtonRelease, {10, 10}, 0));
    handler.ProcessMouseEvent(Event(QEvent::MouseMove, {12, 10}, 0));
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(handler.state(), MouseHandler::Idle);
}

// The wheel adds delta / 30 to the current level, so one notch of 120 changes it by 4. The level
// comes from the helper's callback, or is taken as 50 when that is empty.
TEST(MouseHandlerTest, WheelZoomLevels)
{
    struct Case
    {
        bool withLevel;
        int delta;
        double requested;
    } cases[] = {
        {true, 120, 24.0},   // 20 + 120 / 30
        {true, -120, 16.0},  // 20 - 4
        {true, 45, 21.5},    // 20 + 1.5
        {false, 120, 54.0},  // from 50 without a level callback
        {false, -120, 46.0},
    };
    for (const Case& c : cases) {
        VenueMouseHandler handler;
        // -1 matches no expected level, so it would show that zoomAtPoint was not called.
        double requested = -1.0;
        QPointF where;
        auto helper = std::make_shared<MouseHelper>();
        if (c.withLevel)
            helper->zoomLevel = [] { return 20.0; };
        // The lambda writes to locals by reference, so the helper must not be used after this
        // iteration.
        helper->zoomAtPoint = [&](double level, const QPointF& p) {
            requested = level;
            where = p;
        };
        handler.setMouseHelper(helper);
        handler.ProcessMouseEvent(Event(QEvent::Wheel, {12.25, 30.5}, 0, c.delta));
        EXPECT_DOUBLE_EQ(requested, c.requested) << c.delta;
        // The position goes through unrounded, unlike the whole pixels in a MouseAction.
        EXPECT_EQ(where, QPointF(12.25, 30.5));
    }
    VenueMouseHandler without; // no helper: ignored
    without.ProcessMouseEvent(Event(QEvent::Wheel, {1, 1}, 0, 120));
}

// The cursor index is (angle + 22.5) / 45, rounded down and taken modulo 4, over the entries
// horizontal, rising diagonal, vertical and falling diagonal. Four entries cover the circle
// because a double-headed arrow looks the same after half a turn. The angle is the surface's
// rotation plus the handle's own offset: 45 + 90 = 135 for a corner gives 157.5 / 45 = 3.5, so
// entry 3.
TEST(MouseHandlerTest, HandleCursorPerRotation)
{
    Scene scene;
    VenueMouseHandler handler;
    auto sideAdorner = std::make_shared<QuadAdornerEntity>(scene.viewport, scene.surface, true, 1000.0);
    struct Case
    {
        double degrees;
        AdornerDetail detail;
        int cursor;
    } cases[] = {
        // Corners move across their 90-degree offset: 0 + 90 = 90 -> entry 2 (vertical).
        {0.0, CornerP1, Qt::SizeVerCursor},
        {0.0, EdgeP1P2, Qt::SizeVerCursor},
        {0.0, EdgeP2P3, Qt::SizeHorCursor},
        {0.0, EdgeP4P1, Qt::SizeHorCursor},
        {0.0, RotationHandle, MouseHandler::RotateCursor},
        {45.0, CornerP3, Qt::SizeFDiagCursor}, // 135 degrees -> entry 3
        {45.0, EdgeP2P3, Qt::SizeBDiagCursor}, // 45 -> entry 1
        {22.4, EdgeP2P3, Qt::SizeHorCursor},   // 44.9 / 45 -> 0
        {22.6, EdgeP2P3, Qt::SizeBDiagCursor}, // 45.1 / 45 -> 1
        {-90.0, EdgeP2P3, Qt::SizeVerCursor},  // 270 -> 292.5 / 45 = 6, mod 4 = 2
        {0.0, Beam1TopRear, MouseHandler::NoChange},
    };
    for (const Case& c : cases) {
        scene.surface->setRotation(c.degrees * M_PI / 180.0);
        // Also shows that -90 degrees is stored as it is and not wrapped to 270. Bringing the
        // angle into range is thus left to GetCursorShape.
        ASSERT_NEAR(scene.surface->rotation(), c.degrees * M_PI / 180.0, 1e-12);
        EXPECT_EQ(handler.GetCursorShape(scene.quadAdorner, scene.surface, c.detail), c.cursor)
            << c.degrees << " " << c.detail;
        // Relies on the enum order: the quad's handles come up to RotationHandle and the beam
        // details after it. The adorner built with true gives the vertical cursor for each of them
        // at any rotation tested, the rotation handle included.
        if (c.detail <= RotationHandle) {
            EXPECT_EQ(handler.GetCursorShape(sideAdorner, scene.surface, c.detail), Qt::SizeVerCursor);
        }
    }
    // Without an adorner there is no handle to describe, so the current cursor is left alone.
    EXPECT_EQ(handler.GetCursorShape(nullptr, scene.surface, CornerP1), MouseHandler::NoChange);
}

// No button is pressed, so the move is handled in the idle state. Hovering over a locked surface
// gives Reset; the lock cursor appears on the press, as the sequences above show.
TEST(MouseHandlerTest, HoverCursors)
{
    struct Case
    {
        bool speakerSide;
        Under under;
        int modifiers;
        int cursor;
    } cases[] = {
        {false, Under::Surface, 0, Qt::SizeAllCursor},
        {false, Under::Surface, Ctrl, Qt::PointingHandCursor},
        {false, Under::LockedSurface, 0, MouseHandler::Reset},
        {false, Under::CornerHandle, 0, Qt::SizeVerCursor},
        {false, Under::Nothing, 0, MouseHandler::Reset},
        {true, Under::BeamHandle, 0, Qt::SizeAllCursor},
        {true, Under::Speaker, 0, Qt::SizeVerCursor},
        {true, Under::Speaker, Ctrl, Qt::PointingHandCursor},
    };
    for (const Case& c : cases) {
        Scene scene;
        const auto handler = HandlerOver(c.speakerSide, scene.Hit(c.under));
        // Starts from a request that no case expects, so the result must come from the move, also
        // where it is Reset.
        handler->SetCursor(Qt::ClosedHandCursor); // something else first
        handler->ProcessMouseEvent(Event(QEvent::MouseMove, {5, 5}, c.modifiers));
        EXPECT_EQ(handler->cursorRequest(), c.cursor) << static_cast<int>(c.under) << " " << c.modifiers;
    }
}

TEST(MouseHandlerTest, UnknownRequestLogsOnceAndNoChangeKeepsTheRecord)
{
    test::LogCapture log;
    VenueMouseHandler handler;
    // 4242 is no known cursor. It is still recorded, so the second call finds nothing new and logs
    // nothing.
    handler.SetCursor(4242);
    handler.SetCursor(4242);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Unknown cursor request") != std::string::npos; }),
              1);
    // NoChange is an instruction, not a cursor: storing it would lose track of what was last
    // requested.
    handler.SetCursor(MouseHandler::NoChange);
    EXPECT_EQ(handler.cursorRequest(), 4242);
}

TEST(MouseActionTest, MetaTypeAndCopies)
{
    // Otherwise unused: constructing a handler registers MouseAction under its full name, which
    // the lookup by string needs.
    VenueMouseHandler registers;
    EXPECT_EQ(QMetaType::type("orvale::view::MouseAction"), qMetaTypeId<MouseAction>());
    auto surface = std::make_shared<QuadEntity>("S", Vec3(), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), 1.0, 0.0,
                                                QColor(1, 2, 3));
    auto hit = std::make_shared<HitPoint>(surface, nullptr, math::Ray(Vec3(), Vec3(0, 0, 1)), Body, 0.0);
    MouseAction action(QPoint(1, 2), hit, QPoint(3, 4), AdornerDrag, 9);
    // The constructor takes the entity from the hit point, so the two cannot disagree at the
    // start.
    EXPECT_EQ(action.entity, EntityPtr(surface));
    EXPECT_FALSE(action.controlDown);
    action.controlDown = true;
    // controlDown is no constructor argument, so it is the field most easily lost in a copy. The
    // round trip through QVariant matters because signal arguments recorded by QSignalSpy are read
    // back that way.
    const MouseAction copy = action;
    EXPECT_TRUE(copy.controlDown);
    const MouseAction viaVariant = QVariant::fromValue(action).value<MouseAction>();
    EXPECT_TRUE(viaVariant.controlDown);
    EXPECT_EQ(viaVariant.type, AdornerDrag);
    EXPECT_EQ(MouseAction().entity, nullptr);
    EXPECT_EQ(MouseEvent::GrabModifier(Qt::ShiftModifier | Qt::MetaModifier), 1);
}

// ---- cursor manager -----------------------------------------------------------------

int OverrideDepth()
{
    int depth = 0;
    while (QGuiApplication::overrideCursor() && depth < 10) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    return depth;
}

TEST(CursorManagerTest, OverrideStackHoldsOneEntryAndIsEmptiedAgain)
{
    ASSERT_EQ(OverrideDepth(), 0);
    {
        CursorManager manager;
        // No view has been set, so the manager works on the application's override stack. The
        // second request must replace the first: if it pushed another entry, the single reset
        // below would leave the rotate cursor in place.
        manager.SetRotateCursor();
        manager.SetCursor(Qt::ClosedHandCursor);
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
        manager.ResetCursor();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        manager.ResetCursor(); // nothing set: nothing popped
        manager.SetCursor(Qt::SizeAllCursor);
    } // destroyed with its cursor set
    // The destructor has to pop the entry it still holds, otherwise the override would stay on for
    // the whole application.
    EXPECT_EQ(OverrideDepth(), 0);

    // Declared before the manager and so destroyed after it: the manager's target is still alive
    // when its destructor runs.
    QWidget widget;
    CursorManager manager;
    manager.SetCursor(Qt::SizeAllCursor);
    manager.SetView(&widget); // the override cursor goes with the change of target
    EXPECT_EQ(OverrideDepth(), 0);
}

TEST(CursorManagerTest, WidgetCursorsAndPictures)
{
    // Child widgets: a top-level window keeps its cursor attribute when unset.
    QWidget window;
    // The window owns both children and deletes them. As it is declared before the manager, they
    // outlive it.
    QWidget& first = *new QWidget(&window);
    QWidget& second = *new QWidget(&window);
    CursorManager manager;
    manager.SetView(&first);
    manager.SetCursor(Qt::SizeAllCursor);
    EXPECT_TRUE(first.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(first.cursor().shape(), Qt::SizeAllCursor);

    manager.SetCursor(Qt::SizeVerCursor);
    // With a widget as target, the vertical resize cursor is replaced by a picture, so the shape
    // reads as BitmapCursor. SizeAllCursor above keeps its standard shape.
    EXPECT_EQ(first.cursor().shape(), Qt::BitmapCursor);
    const QPixmap picture = first.cursor().pixmap();
    EXPECT_EQ(picture.size(), QSize(32, 32));
    // The ratio makes the picture smaller on screen: 32 / 1.75 is about 18 logical pixels. size()
    // still reports the 32 stored ones.
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), 1.75);

    // Sizes are in stored pixels and are not divided by the ratio. The rotate and lock pictures
    // are not square, so a mixed-up path would show.
    struct Picture
    {
        const char* path;
        QSize size;
    } pictures[] = {
        {":/Resources/Cursors/size_ver_mac.png", {32, 32}},  {":/Resources/Cursors/size_hor_mac.png", {32, 32}},
        {":/Resources/Cursors/size_bdiag_mac.png", {32, 32}}, {":/Resources/Cursors/size_fdiag_mac.png", {32, 32}},
        {":/Resources/Cursors/rotate_mac.png", {32, 36}},     {":/Resources/Icons/lock_cursor_mac.png", {16, 20}},
    };
    for (const Picture& p : pictures)
        EXPECT_EQ(CursorManager::PictureCursor(p.path).pixmap().size(), p.size) << p.path;

    manager.SetView(&second); // leaves the first widget's default cursor
    EXPECT_FALSE(first.testAttribute(Qt::WA_SetCursor));
    manager.SetRotateCursor();
    EXPECT_TRUE(second.testAttribute(Qt::WA_SetCursor));
    manager.ResetCursor();
    EXPECT_FALSE(second.testAttribute(Qt::WA_SetCursor));
    // While a widget is the target, cursors are set on it and the application's override stack
    // stays empty.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace orvale::view
