#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace orvale {

// Sets and clears the mouse cursor of one widget for a mouse handler, or the
// application's override cursor when no widget is given. The four resize arrows and
// the rotate and lock cursors are built-in pictures; other shapes are Qt's own.
// Whatever cursor the manager set is removed from its target when SetView moves it to
// another widget and when the manager is destroyed, so no override cursor is left on
// the application's stack.
//
// Held by value by its mouse handler; does not own the widget. UI thread only.
class CursorManager
{
public:
    CursorManager() = default;
    ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    void SetView(QWidget* view);
    // The built-in picture for the four resize shapes, Qt's cursor for the others.
    void SetCursor(Qt::CursorShape shape);
    void SetCursor(const QCursor& cursor);
    void SetRotateCursor();
    void SetLockCursor();
    // Removes the cursor this manager set; nothing when it has set none.
    void ResetCursor();

    bool cursorSet() const { return m_cursorSet; }
    QWidget* view() const { return m_view.data(); }

    // The cursor made from a built-in picture: device pixel ratio 1.75, hot spot in the
    // middle.
    static QCursor PictureCursor(const char* path);

private:
    void Apply(const QCursor& cursor);
    void RemoveCurrent();

    bool m_cursorSet = false;
    QPointer<QWidget> m_view;
    // Whether the cursor set went onto the application's override stack.
    bool m_onOverrideStack = false;
};

} // namespace orvale
