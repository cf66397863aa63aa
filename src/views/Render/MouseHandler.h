#pragma once

#include "src/views/Render/CursorManager.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/MouseEvent.h"
#include "src/views/Render/MouseHelper.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <memory>

namespace orvale::view {

class AdornerEntity;
class Entity;
struct HitPoint;

// The mouse state machine of one 3D view. It receives the view's mouse events, asks
// the adapter what lies under the pointer, keeps the gesture state (hover, entity
// drag, handle drag, pan, rubber band), sets the view's cursor and reports each
// meaningful step as a MouseAction. It never edits anything itself. The pressed button
// is not examined: every button drives the same machine. Subclasses choose what can be
// dragged and which hover cursors show.
//
// Created and wired by an editing adapter (helper, view id, cursor widget,
// connections), which holds it through std::shared_ptr; no Qt parent. UI thread only;
// the connections are direct.
class MouseHandler : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        Idle = 0,
        DraggingEntity = 1,
        RubberBand = 3,
        Panning = 4,
        DraggingAdorner = 5
    };

    // A Qt::CursorShape value or one of these.
    enum CursorRequest : int
    {
        NoChange = 1000,
        Reset = 1001,
        RotateCursor = 1002,
        LockedEntity = 1003
    };

    // A release at most this many pixels from its Control-press, in each direction, is
    // a Control-click rather than a pan.
    static constexpr int kClickSlop = 3;

    MouseHandler();
    ~MouseHandler() override;

    // Connected to the view's mouseEvent signal.
    void ProcessMouseEvent(const MouseEvent& event);

    virtual void mouseDoubleClickEvent(const MouseEvent& event);
    virtual void mouseMoveEvent(const MouseEvent& event);
    virtual void mousePressEvent(const MouseEvent& event);
    virtual void mouseReleaseEvent(const MouseEvent& event);
    virtual void wheelEvent(const MouseEvent& event);
    virtual bool AcceptsEntity(std::shared_ptr<Entity> entity);
    virtual bool AcceptsAdorner(std::shared_ptr<AdornerEntity> adorner);
    // Whether a Control-press over this hit edits a handle instead of panning.
    virtual bool IsOverControlDraggablePoint(std::shared_ptr<HitPoint> hitPoint);
    virtual void ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint, MouseEvent::ModifierFlags modifiers);

    // The one place where the state changes, the cursor is set and an action emitted.
    void DoChange(State newState, int request, MouseActionType type, bool controlDown);
    // Applies a cursor request unless it repeats the last one applied.
    void SetCursor(int request);

    void setMouseHelper(std::shared_ptr<MouseHelper> helper) { m_mouseHelper = std::move(helper); }
    const std::shared_ptr<MouseHelper>& mouseHelper() const { return m_mouseHelper; }
    void setViewId(std::uint64_t id) { m_viewId = id; }
    std::uint64_t viewId() const { return m_viewId; }
    CursorManager& cursorManager() { return m_cursorManager; }
    State state() const { return m_state; }
    int cursorRequest() const { return m_cursorRequest; }

    // Control alone, without Shift or Alt.
    static bool ControlOnly(MouseEvent::ModifierFlags modifiers) { return modifiers == MouseEvent::Control; }

signals:
    void MouseAction(orvale::view::MouseAction ma);

protected:
    std::shared_ptr<MouseHelper> m_mouseHelper;
    QPoint m_pressPosition;
    QPoint m_lastPosition;
    QPoint m_moveDelta;
    std::shared_ptr<HitPoint> m_hitPoint;
    std::shared_ptr<Entity> m_hitEntity;
    std::uint64_t m_viewId = 0;
    State m_state = Idle;
    CursorManager m_cursorManager;
    int m_cursorRequest = Reset;
};

} // namespace orvale::view
