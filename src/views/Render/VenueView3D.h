#pragma once

#include "src/data/Nodes/HasUniqueId.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/MouseEvent.h"
#include "src/views/Render/Viewport.h"

#include <QColor>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTimer>

#include <list>
#include <memory>
#include <string>

namespace orvale::view {

class GridEntity;
class Renderer;
class SelectionBoxEntity;

// The OpenGL widget of one plan or side view: its viewport and camera, its renderer and
// an ordered draw list that begins with the rubber-band selection box and the background
// grid. It repaints only when something it shows changed (its draw list, background,
// scale, camera, grid, or an entity not yet drawn in it), checking every 20 ms, and
// turns every Qt mouse and wheel event into a MouseEvent for its mouse handler.
//
// Created by the tab pages (Qt parent owns it); the editing adapters add and remove
// entities, which the draw list shares. UI thread only. No GL call before initializeGL;
// GL resources are freed with the widget's context current, in cleanup and in the
// destructor, except those of entities that another view still draws.
class VenueView3D : public QOpenGLWidget, public HasUniqueId, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    static constexpr int kRedrawIntervalMs = 20;

    explicit VenueView3D(QWidget* parent = nullptr);
    ~VenueView3D() override;

    // A null entity is ignored; the same entity may be added twice.
    void addEntity(EntityPtr entity);
    // Inserts entity in front of the first entry with before's id; nothing when either is
    // null or before is not in the list.
    void insertEntityBefore(EntityPtr entity, EntityPtr before);
    // Removes every entry holding entity; when no other view draws it, frees its GPU
    // objects with this view's context (it uploads them again if added back).
    void removeEntity(EntityPtr entity);
    bool hasEntity(EntityPtr entity) const;

    void SetBackgroundColor(QColor color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void SetGridLabels(const std::string& horizontal, const std::string& vertical, const std::string& title);
    void SetMetric(bool metric);
    bool metric() const { return m_metric; }
    void RefreshGrid();
    bool isGridDirty() const;

    bool isRedrawNeeded() const;

    std::list<EntityPtr>& drawList() { return m_drawList; }
    const std::list<EntityPtr>& drawList() const { return m_drawList; }
    Viewport& viewport() { return m_viewport; }
    const Viewport& viewport() const { return m_viewport; }
    const std::shared_ptr<SelectionBoxEntity>& selectionBox() const { return m_selectionBox; }
    const std::shared_ptr<GridEntity>& grid() const { return m_grid; }
    Renderer& renderer() { return *m_renderer; }

public slots:
    void doRedrawIfNeeded();
    void cleanup();

signals:
    void mouseEvent(const orvale::view::MouseEvent& me);

protected:
    // The paint device's metric() stays reachable beside the grid's unit query above.
    using QOpenGLWidget::metric;

    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Frees the GPU objects of the renderer and of the entities no other view draws;
    // makes the context current itself.
    void FreeGLResources();
    // The same for one entity no longer in this view's list.
    void FreeGLResources(const EntityPtr& entity);
    bool IsDrawnByAnotherView(const EntityPtr& entity) const;

    std::string m_labels[3];
    bool m_metric = true;
    Viewport m_viewport;
    bool m_drawListChanged = false;
    std::list<EntityPtr> m_drawList;
    std::shared_ptr<GridEntity> m_grid;
    std::unique_ptr<Renderer> m_renderer;
    QTimer m_redrawTimer;
    QColor m_backgroundColor;
    std::shared_ptr<SelectionBoxEntity> m_selectionBox;
    QMetaObject::Connection m_contextConnection;
};

} // namespace orvale::view
