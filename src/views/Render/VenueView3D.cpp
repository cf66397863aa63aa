/*
 * Draws a shared list of entities through a viewport and repaints from a polling timer rather than
 * at each change. Changes raise flags; doRedrawIfNeeded finds them, brings the viewport and then
 * the grid up to date, and schedules paintGL, which hands the list to the renderer. Mouse and
 * wheel input leaves as one signal. Since several views can hold the same entity, a process-wide
 * set of live views decides whether its GPU objects may be freed, which also needs a valid
 * context.
 */
#include "src/views/Render/VenueView3D.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/Renderer.h"
#include "src/views/Render/SelectionBoxEntity.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <algorithm>
#include <set>

namespace orvale::view {

namespace {

const QColor kDefaultBackground(0x14, 0x14, 0x14);
const QColor kGridLineColour(0x8C, 0x8C, 0x8C);

// The views alive now, to tell whether another view still draws an entity.
std::set<const VenueView3D*>& LiveViews()
{
    static std::set<const VenueView3D*> views;
    return views;
}

} // namespace

VenueView3D::VenueView3D(QWidget* parent)
    : QOpenGLWidget(parent)
    , m_renderer(std::make_unique<Renderer>(*this))
{
    // Without tracking, Qt delivers move events only while a button is held, and hovering would go
    // unnoticed.
    setAttribute(Qt::WA_MouseTracking);
    connect(&m_redrawTimer, &QTimer::timeout, this, &VenueView3D::doRedrawIfNeeded);
    // The stored colour is still an invalid QColor here, so this call passes the equality test and
    // reaches the renderer.
    SetBackgroundColor(kDefaultBackground);

    m_selectionBox = std::make_shared<SelectionBoxEntity>("Selection box");
    CheckAlloc(m_selectionBox);
    m_drawList.push_back(m_selectionBox);

    m_grid = std::make_shared<GridEntity>("Background grid", "\"Montserrat\"", 9.0, 6.0);
    CheckAlloc(m_grid);
    m_grid->SetLabels(m_labels[0], m_labels[1], m_labels[2]);
    m_grid->SetColors(kGridLineColour, kGridLineColour, kDefaultBackground);
    m_grid->SetMetric(m_metric);
    m_drawList.push_back(m_grid);
    LiveViews().insert(this);
}

VenueView3D::~VenueView3D()
{
    // Unregister first, so that no other view can query the draw list of a view being destroyed.
    LiveViews().erase(this);
    m_redrawTimer.stop();
    // The base destructor destroys the context and would call back into this
    // half-destroyed object: cut the connection first, and free with the context current.
    disconnect(m_contextConnection);
    FreeGLResources();
}

bool VenueView3D::IsDrawnByAnotherView(const EntityPtr& entity) const
{
    // Compares by pointer through hasEntity. This view is left out, so the answer is the same
    // before and after the entity leaves its own list.
    return std::any_of(LiveViews().begin(), LiveViews().end(),
                       [&](const VenueView3D* v) { return v != this && v->hasEntity(entity); });
}

void VenueView3D::FreeGLResources()
{
    // A widget that was never initialised has no context, and so nothing to free in it.
    if (context() == nullptr || !context()->isValid())
        return;
    makeCurrent();
    m_renderer->cleanup(m_drawList);
    for (const EntityPtr& entity : m_drawList) {
        // An entity shared with another live view keeps its GPU objects; the last view to let go
        // of it frees them.
        if (!IsDrawnByAnotherView(entity))
            entity->FreeGLResources();
    }
    doneCurrent();
}

void VenueView3D::FreeGLResources(const EntityPtr& entity)
{
    if (context() == nullptr || !context()->isValid() || IsDrawnByAnotherView(entity))
        return;
    // Inside a paint of this window's views a context of the same share group is current
    // already; switching contexts there would break that paint.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current != nullptr) {
        if (QOpenGLContext::areSharing(current, context()))
            entity->FreeGLResources();
        else
            DuskwingLogger::instance()->log(
                LogLevel::Warning,
                QStringLiteral("GL resources of \"%1\" not freed by view \"%2\": another OpenGL context, not "
                               "sharing with the view's, is current")
                    .arg(QString::fromStdString(entity->name()), objectName()));
        // Return without makeCurrent or doneCurrent, so the caller's context stays current in both
        // cases.
        return;
    }
    makeCurrent();
    entity->FreeGLResources();
    doneCurrent();
}

void VenueView3D::cleanup()
{
    FreeGLResources();
}

void VenueView3D::addEntity(EntityPtr entity)
{
    if (!entity)
        return;
    m_drawList.push_back(std::move(entity));
    m_drawListChanged = true;
}

void VenueView3D::insertEntityBefore(EntityPtr entity, EntityPtr before)
{
    if (!entity || !before)
        return;
    // Matches by id, not by pointer, and stops at the first match if the entity is listed twice.
    const auto at = std::find_if(m_drawList.begin(), m_drawList.end(),
                                 [&](const EntityPtr& e) { return e->id() == before->id(); });
    if (at == m_drawList.end())
        return;
    m_drawList.insert(at, std::move(entity));
    // The new entry may already have been drawn in this view.
    m_drawListChanged = true;
}

void VenueView3D::removeEntity(EntityPtr entity)
{
    const auto oldSize = m_drawList.size();
    // Drops every duplicate at once. The by-value parameter still holds a reference, so the entity
    // is alive for the GPU release below.
    m_drawList.remove(entity);
    if (m_drawList.size() == oldSize)
        return;
    m_drawListChanged = true;
    // Whoever drops the last reference later has no context current, and a texture freed
    // without one is only leaked: free what no view draws any more now, with ours.
    if (entity)
        FreeGLResources(entity);
}

bool VenueView3D::hasEntity(EntityPtr entity) const
{
    return std::find(m_drawList.begin(), m_drawList.end(), entity) != m_drawList.end();
}

void VenueView3D::SetBackgroundColor(QColor color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    m_renderer->SetBackgroundColor(color);
    // The draw list flag also stands for a new background, as either calls for a full repaint.
    m_drawListChanged = true;
}

void VenueView3D::SetGridLabels(const std::string& horizontal, const std::string& vertical,
                                const std::string& title)
{
    m_labels[0] = horizontal;
    m_labels[1] = vertical;
    m_labels[2] = title;
    if (m_grid)
        m_grid->SetLabels(horizontal, vertical, title);
}

void VenueView3D::SetMetric(bool metric)
{
    m_metric = metric;
    if (m_grid)
        m_grid->SetMetric(metric);
}

void VenueView3D::RefreshGrid()
{
    if (m_grid)
        m_grid->Refresh(m_viewport);
}

bool VenueView3D::isGridDirty() const
{
    return m_grid && m_grid->dirty();
}

bool VenueView3D::isRedrawNeeded() const
{
    if (m_drawListChanged || m_viewport.scalingChanged() || m_viewport.camera().changed() || isGridDirty())
        return true;
    // Entities are asked with this view's id, since one entity may be up to date in one view and
    // stale in another.
    return std::any_of(m_drawList.begin(), m_drawList.end(),
                       [this](const EntityPtr& e) { return e && e->needsRedraw(id()); });
}

void VenueView3D::doRedrawIfNeeded()
{
    if (!isRedrawNeeded())
        return;
    m_drawListChanged = false;
    Camera& camera = m_viewport.camera();
    // Remember this before the flags are cleared below; the grid refresh depends on it.
    const bool moved = m_viewport.scalingChanged() || camera.changed();
    if (m_viewport.scalingChanged()) {
        m_viewport.UpdateScaling();
        // UpdateScaling raises this flag again itself, so it must be cleared afterwards, or every
        // timer tick would repaint.
        m_viewport.setScalingChanged(false);
    }
    if (camera.changed())
        camera.BuildMatrix();
    // Clears also what UpdateScaling set on the camera. It has to follow BuildMatrix, which is
    // skipped for an unchanged camera.
    camera.setChanged(false);
    // Comes after the scaling and camera updates because the grid is laid out from the viewport.
    if (moved || isGridDirty())
        RefreshGrid();
    update();
}

void VenueView3D::initializeGL()
{
    // Resolves the GL entry points for the current context. Qt may call initializeGL again with a
    // new context, for instance after the widget moves to another window, hence the check on the
    // running timer below.
    initializeOpenGLFunctions();
    m_contextConnection = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &VenueView3D::cleanup,
                                  Qt::UniqueConnection);
    m_renderer->initializeGL();
    if (!m_redrawTimer.isActive())
        m_redrawTimer.start(kRedrawIntervalMs);
}

void VenueView3D::resizeGL(int width, int height)
{
    // Resizing raises the viewport's scaling and camera flags, so the next timer tick refreshes
    // the grid.
    m_viewport.Resize(width, height);
}

void VenueView3D::paintGL()
{
    m_renderer->paintGL(m_drawList, false);
}

void VenueView3D::mousePressEvent(QMouseEvent* event)
{
    if (event != nullptr)
        emit mouseEvent(MouseEvent::FromMouse(QEvent::MouseButtonPress, *event));
}

void VenueView3D::mouseReleaseEvent(QMouseEvent* event)
{
    if (event != nullptr)
        emit mouseEvent(MouseEvent::FromMouse(QEvent::MouseButtonRelease, *event));
}

void VenueView3D::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so receivers see press, release, double click,
    // release.
    if (event != nullptr)
        emit mouseEvent(MouseEvent::FromMouse(QEvent::MouseButtonDblClick, *event));
}

void VenueView3D::mouseMoveEvent(QMouseEvent* event)
{
    if (event != nullptr)
        emit mouseEvent(MouseEvent::FromMouse(QEvent::MouseMove, *event));
}

void VenueView3D::wheelEvent(QWheelEvent* event)
{
    // The base handler is not called, so the event stays accepted and does not scroll a parent
    // widget.
    if (event != nullptr)
        emit mouseEvent(MouseEvent::FromWheel(*event));
}

} // namespace orvale::view
