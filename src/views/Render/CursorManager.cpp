/*
 * Puts one cursor at a time on a widget or on the application's override stack. The setters go
 * through Apply, which first takes back the previous cursor, and m_onOverrideStack remembers where
 * the current one went so that RemoveCurrent undoes it in the same place.
 */
#include "src/views/Render/CursorManager.h"

#include <QGuiApplication>
#include <QObject>
#include <QPixmap>

// The cursor pictures live in the application library's resources, which a static
// library must register before first use.
static void InitCursorResources()
{
    // Qt's macro cannot be used inside a namespace, which is why this function stands outside
    // orvale.
    Q_INIT_RESOURCE(Cursors);
}

namespace orvale {

namespace {

const char* PicturePath(Qt::CursorShape shape)
{
    // A null result tells SetCursor to use Qt's own shape.
    switch (shape) {
    case Qt::SizeVerCursor:
        return ":/Resources/Cursors/size_ver_mac.png";
    case Qt::SizeHorCursor:
        return ":/Resources/Cursors/size_hor_mac.png";
    case Qt::SizeBDiagCursor:
        return ":/Resources/Cursors/size_bdiag_mac.png";
    case Qt::SizeFDiagCursor:
        return ":/Resources/Cursors/size_fdiag_mac.png";
    default:
        return nullptr;
    }
}

} // namespace

CursorManager::~CursorManager()
{
    RemoveCurrent();
}

QCursor CursorManager::PictureCursor(const char* path)
{
    // A function-local static, so the resources are registered once, before the first picture
    // loads.
    static const bool registered = (InitCursorResources(), true);
    Q_UNUSED(registered);
    QPixmap picture(QObject::tr(path));
    // A picture 56 pixels wide shows 32 units wide.
    picture.setDevicePixelRatio(1.75);
    return QCursor(picture, -1, -1);
}

void CursorManager::SetView(QWidget* view)
{
    if (view == m_view.data())
        return;
    // Has to come before the new target is stored, because the removal acts on the old one.
    RemoveCurrent();
    m_view = view;
}

void CursorManager::SetCursor(Qt::CursorShape shape)
{
    if (const char* path = PicturePath(shape))
        Apply(PictureCursor(path));
    else
        Apply(QCursor(shape));
}

void CursorManager::SetCursor(const QCursor& cursor)
{
    Apply(cursor);
}

void CursorManager::SetRotateCursor()
{
    Apply(PictureCursor(":/Resources/Cursors/rotate_mac.png"));
}

void CursorManager::SetLockCursor()
{
    Apply(PictureCursor(":/Resources/Icons/lock_cursor_mac.png"));
}

void CursorManager::ResetCursor()
{
    RemoveCurrent();
}

void CursorManager::RemoveCurrent()
{
    if (m_cursorSet) {
        // If the widget died meanwhile, the QPointer is null and nothing is undone; the override
        // stack is left alone.
        if (m_onOverrideStack)
            QGuiApplication::restoreOverrideCursor();
        else if (m_view)
            m_view->unsetCursor();
    }
    m_cursorSet = false;
    m_onOverrideStack = false;
}

void CursorManager::Apply(const QCursor& cursor)
{
    RemoveCurrent();
    m_cursorSet = true;
    if (m_view) {
        m_view->setCursor(cursor);
    } else {
        m_onOverrideStack = true;
        QGuiApplication::setOverrideCursor(cursor);
    }
}

} // namespace orvale
