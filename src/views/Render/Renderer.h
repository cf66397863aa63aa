#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <list>
#include <memory>
#include <vector>

class QPainter;

namespace orvale::view {

class VenueView3D;

// Paints one view from its draw list: rebuilds dirty entities, clears to the background
// colour, paints the painter geometries that lie under the scene, draws the OpenGL
// geometries in four passes (opaque triangles, opaque lines, transparent triangles,
// transparent lines) with the main and the line program, and paints the painter
// geometries on top. It restores the vertex-attribute state it found at initialisation
// after the GL passes, so that Qt's painter keeps working on the same context.
//
// Owned by its view, which calls it from initializeGL and paintGL with its context
// current; nothing else calls it. Failures are logged and drawing goes on.
class Renderer : protected QOpenGLFunctions
{
public:
    struct VertexAttributeState
    {
        bool enabled = false;
        int size = 0;
        GLenum type = 0;
        bool normalized = false;
        int stride = 0;
        void* pointer = nullptr;
    };

    explicit Renderer(VenueView3D& view);
    virtual ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetBackgroundColor(QColor color);
    QColor backgroundColor() const { return m_backgroundColor; }

    void initializeGL();
    void SaveLoadVertexAttributeSettings(bool save);
    void MakeMainShader();
    void MakeLineShader();
    void BindShader(std::shared_ptr<QOpenGLShaderProgram> program);
    void paintGL(std::list<EntityPtr>& drawList, bool noPainter);
    void DoOpenGLPass(std::list<EntityPtr>& drawList, bool transparent, bool lines);
    void DoQPainterPass(QPainter& painter, std::list<EntityPtr>& drawList, bool background);
    // The view's context is about to go: the programs are released while it is current.
    void cleanup(std::list<EntityPtr>& drawList);

    const std::shared_ptr<QOpenGLShaderProgram>& mainProgram() const { return m_mainProgram; }
    const std::shared_ptr<QOpenGLShaderProgram>& lineProgram() const { return m_lineProgram; }

private:
    // Uniform locations of one program; -1 where the program has no such uniform.
    struct Locations
    {
        int projMatrix = -1;
        int mvMatrix = -1;
        int normalMatrix = -1;
        int lightPos = -1;
        int colorMap = -1;
    };

    // Binds program, looks the locations up, sets the light and releases it again;
    // false when it failed.
    bool PrepareProgram(QOpenGLShaderProgram* program, Locations& locations);

    VenueView3D& m_view;
    std::shared_ptr<QOpenGLShaderProgram> m_mainProgram;
    Locations m_main;
    std::shared_ptr<QOpenGLShaderProgram> m_lineProgram;
    Locations m_line;
    std::shared_ptr<QOpenGLShaderProgram> m_boundProgram;
    QColor m_backgroundColor{0x14, 0x14, 0x14};
    std::vector<VertexAttributeState> m_savedAttributes;
    bool m_initialised = false;
};

} // namespace orvale::view
