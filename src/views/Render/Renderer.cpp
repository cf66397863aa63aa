/*
 * Produces a frame by alternating QPainter and direct OpenGL work on one context, so much of the
 * code hands state back and forth between the two. initializeGL has to run first, as it resolves
 * the GL functions, records the attribute state and builds the programs. Each paint settles dirty
 * entities before anything is drawn, then filters the same draw list once per pass. BindShader
 * tracks the current program and uploads the projection; line drawing switches programs and
 * switches back, so the rest of a pass can count on the main program being bound.
 */
#include "src/views/Render/Renderer.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/OpenGLLineShader.h"
#include "src/views/Render/OpenGLShader.h"
#include "src/views/Render/VenueView3D.h"

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QPainter>
#include <QVector3D>

namespace orvale::view {

namespace {

const std::initializer_list<std::string> kAttributeNames = {"vertex", "normal", "color", "texture"};
const QVector3D kLightPos(0.0f, 0.0f, 70.0f);

QMatrix4x4 ToQt(const math::Mat4& m)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(m.Data()[i]);
    return QMatrix4x4(values); // row by row, as Mat4 stores it
}

// Binds (or with texture null, unbinds) on the unit and leaves unit 0 active. Qt's own
// ResetTextureUnit adds GL_TEXTURE0 to the queried unit twice and raises GL_INVALID_ENUM.
void BindTexture(QOpenGLFunctions& gl, QOpenGLTexture& texture, unsigned unit, bool bind)
{
    if (bind)
        texture.bind(unit, QOpenGLTexture::DontResetTextureUnit);
    else
        texture.release(unit, QOpenGLTexture::DontResetTextureUnit);
    gl.glActiveTexture(GL_TEXTURE0);
}

void LogError(const char* text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

} // namespace

Renderer::Renderer(VenueView3D& view)
    : m_view(view)
{
}

Renderer::~Renderer() = default;

void Renderer::SetBackgroundColor(QColor color)
{
    if (color != m_backgroundColor)
        m_backgroundColor = color;
}

void Renderer::initializeGL()
{
    // Must come before any other GL call here, since it resolves the function pointers they go
    // through.
    initializeOpenGLFunctions();
    m_initialised = true;
    // Taken before the programs are built, so the snapshot holds the state as it was found.
    SaveLoadVertexAttributeSettings(true);
    MakeMainShader();
    MakeLineShader();
}

void Renderer::SaveLoadVertexAttributeSettings(bool save)
{
    if (save) {
        m_savedAttributes.clear();
        GLint count = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        // Leaves the snapshot empty, which turns a later restore into a no-op.
        if (count < 1)
            return;
        // An entry's position in the vector is its attribute index on restore, so no attribute may
        // be skipped.
        for (GLuint i = 0; i < static_cast<GLuint>(count); ++i) {
            VertexAttributeState state;
            GLint value = 0;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
            state.enabled = value != 0;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
            state.size = value;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
            state.type = static_cast<GLenum>(value);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
            state.normalized = value != 0;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &value);
            state.stride = value;
            glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &state.pointer);
            m_savedAttributes.push_back(state);
        }
        return;
    }
    for (std::size_t i = 0; i < m_savedAttributes.size(); ++i) {
        const VertexAttributeState& state = m_savedAttributes[i];
        const auto index = static_cast<GLuint>(i);
        glVertexAttribPointer(index, state.size, state.type, state.normalized ? GL_TRUE : GL_FALSE, state.stride,
                              state.pointer);
        // Setting the pointer does not change whether an attribute is enabled, so both cases have
        // to be written back.
        if (state.enabled)
            glEnableVertexAttribArray(index);
        else
            glDisableVertexAttribArray(index);
    }
}

bool Renderer::PrepareProgram(QOpenGLShaderProgram* program, Locations& locations)
{
    if (program == nullptr) {
        LogError("Shader was null");
        return false;
    }
    if (!program->bind()) {
        LogError("Unable to bind shader");
        return false;
    }
    // The two programs may place the same uniform at different locations, so each has its own set.
    // A name that is not found gives -1, and setting that location has no effect.
    locations.projMatrix = program->uniformLocation("projMatrix");
    locations.mvMatrix = program->uniformLocation("mvMatrix");
    locations.normalMatrix = program->uniformLocation("normalMatrix");
    locations.lightPos = program->uniformLocation("lightPos");
    locations.colorMap = program->uniformLocation("colorMap");
    // Uniform values stay with a program, so setting the light once is enough, but the program
    // must be bound while it is set.
    program->setUniformValue(locations.lightPos, kLightPos);
    // This bind bypasses m_boundProgram, so it is undone here to keep that record true.
    program->release();
    return true;
}

void Renderer::MakeMainShader()
{
    // A program that could not be made stays null; paintGL checks for that on every frame.
    m_mainProgram = opengl::MakeShader(kAttributeNames);
    PrepareProgram(m_mainProgram.get(), m_main);
}

void Renderer::MakeLineShader()
{
    m_lineProgram = std::shared_ptr<QOpenGLShaderProgram>(opengl::OpenGLLineShader::MakeLineShader(kAttributeNames));
    PrepareProgram(m_lineProgram.get(), m_line);
}

// Passing null just releases the current program. Binding the current program again is allowed and
// refreshes its projection.
void Renderer::BindShader(std::shared_ptr<QOpenGLShaderProgram> program)
{
    if (program != m_boundProgram && m_boundProgram)
        m_boundProgram->release();
    m_boundProgram = program;
    if (!program)
        return;
    int projLocation = -1;
    if (program == m_mainProgram) {
        projLocation = m_main.projMatrix;
    } else if (program == m_lineProgram) {
        projLocation = m_line.projMatrix;
    } else {
        LogError("Unknown OpenGL shader to process");
        return;
    }
    program->bind();
    // Uploaded on every bind, so a changed projection reaches both programs without being tracked.
    program->setUniformValue(projLocation, ToQt(m_view.viewport().projection()));
}

void Renderer::paintGL(std::list<EntityPtr>& drawList, bool noPainter)
{
    opengl::GeometryGL::OpenGLSanityCheck();
    // Returns before the rebuild loop, so dirty entities stay dirty and nothing is cleared or
    // painted.
    if (!m_mainProgram) {
        LogError("Shader was null");
        return;
    }

    // Rebuilding replaces geometry lists, so it is finished before any pass walks them. Hidden
    // entities are included.
    for (const EntityPtr& entity : drawList) {
        if (!entity)
            continue;
        if (entity->dirty())
            entity->setDirty(false); // rebuilds; a failed rebuild keeps it dirty and undrawn
        entity->redrawOnView(m_view.id());
    }

    QPainter painter(&m_view);
    // Direct GL calls have to sit between beginNativePainting and endNativePainting, because the
    // painter keeps GL state of its own. With noPainter set there are no painter passes and the
    // brackets are left out.
    if (!noPainter)
        painter.beginNativePainting();

    glClearColor(static_cast<GLfloat>(m_backgroundColor.redF()), static_cast<GLfloat>(m_backgroundColor.greenF()),
                 static_cast<GLfloat>(m_backgroundColor.blueF()), 1.0f);
    // The clear has to precede the background painter pass, which it would otherwise wipe out.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (!noPainter) {
        painter.endNativePainting();
        DoQPainterPass(painter, drawList, true);
        painter.beginNativePainting();
    }

    // Set only after the background pass, since the painter may change any of this state while it
    // draws.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    BindShader(m_mainProgram);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // Opaque pieces go first, triangles before lines, so the depth buffer is filled by the time
    // lines and transparent pieces are tested against it.
    DoOpenGLPass(drawList, false, false);
    DoOpenGLPass(drawList, false, true);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent pieces are still hidden by opaque ones but write no depth, so one does not cut
    // out another behind it. They are not sorted by distance: within a pass they blend in
    // draw-list order.
    glDepthMask(GL_FALSE);

    DoOpenGLPass(drawList, true, false);
    DoOpenGLPass(drawList, true, true);

    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    BindShader(nullptr);

    if (!noPainter)
        painter.endNativePainting();
    // Undoes the attribute changes made by the GL passes before the painter draws the overlays.
    SaveLoadVertexAttributeSettings(false);
    if (!noPainter)
        DoQPainterPass(painter, drawList, false);

    opengl::GeometryGL::OpenGLSanityCheck();
    painter.end();
}

void Renderer::DoOpenGLPass(std::list<EntityPtr>& drawList, bool transparent, bool lines)
{
    opengl::GeometryGL::OpenGLSanityCheck();
    // Lines are pulled 0.01 m towards the eye in camera space.
    const math::Mat4 Z = math::Mat4::Translation(0.0, 0.0, 0.01);
    const Camera& camera = m_view.viewport().camera();

    for (const EntityPtr& entity : drawList) {
        opengl::GeometryGL::OpenGLSanityCheck();
        if (!entity || !entity->visible())
            continue;
        const math::Mat4& M = entity->transform();

        QOpenGLTexture* colorMap = nullptr;
        // A field's colour map goes on unit 1 because unit 0 is used for a geometry's own texture.
        // It is bound once and serves all pieces of the entity.
        if (auto* field = qobject_cast<FieldEntity*>(entity.get())) {
            if (field->colorMapGeometry_ && field->colorMapGeometry_->texture_) {
                colorMap = field->colorMapGeometry_->texture_.get();
                BindTexture(*this, *colorMap, 1, true);
                m_mainProgram->setUniformValue(m_main.colorMap, 1);
            }
        }

        for (const auto& piece : entity->geometries()) {
            // The choice is made per piece, so one entity can contribute to several passes, such
            // as a transparent fill and an opaque outline.
            if (!piece || piece->transparent != transparent)
                continue;
            auto* geometry = dynamic_cast<opengl::GeometryGL*>(piece.get());
            if (geometry == nullptr || geometry->vertexData_.size() < opengl::GeometryGL::kFloatsPerVertex)
                continue;
            const int mode = geometry->glMode_;
            if (mode != GL_LINES && mode != GL_LINE_LOOP && mode != GL_TRIANGLES) {
                LogError("Unsupported GL render mode in DoOpenGLPass");
                continue;
            }
            // Only GL_LINES counts as a line here. GL_LINE_LOOP is drawn in the triangle passes
            // with the main program.
            const bool lineGeometry = mode == GL_LINES;
            if (lines != lineGeometry)
                continue;

            // A geometry that cannot be uploaded is not drawn.
            if (!geometry->init())
                continue;
            if (geometry->texture_)
                BindTexture(*this, *geometry->texture_, 0, true);

            const math::Mat4& V = camera.matrix();
            // Built from the entity transform without the camera, so normals end up in world space
            // and do not change as the view turns.
            const QMatrix3x3 N = ToQt(M).normalMatrix();
            // The integer division drops an incomplete vertex at the end of the data.
            const auto vertexCount =
                static_cast<GLsizei>(geometry->vertexData_.size() / opengl::GeometryGL::kFloatsPerVertex);
            if (lineGeometry) {
                // Lines blend and leave depth untouched even in the opaque pass: triangles already
                // drawn can hide them, but they hide nothing drawn later.
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                BindShader(m_lineProgram);
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Lines get the same constant depth offset as the triangles below, so their lead
                // over a fill in the same plane comes from the 0.01 m shift and not from this.
                glPolygonOffset(0.0f, 8.0f);
                if (m_lineProgram) {
                    m_lineProgram->setUniformValue(m_line.mvMatrix, ToQt(Z * V * M));
                    // The line program reads the view size from the second column.
                    QMatrix3x3 screen;
                    // A new QMatrix3x3 is the identity, so its ones are cleared before the size
                    // goes in. A view of 800 by 600 puts 800 in row 0 and 600 in row 1.
                    screen.fill(0.0f);
                    screen(0, 1) = static_cast<float>(m_view.viewport().width());
                    screen(1, 1) = static_cast<float>(m_view.viewport().height());
                    m_lineProgram->setUniformValue(m_line.normalMatrix, screen);
                }
                glLineWidth(static_cast<GLfloat>(geometry->lineWidth_));
                // The mode only selected this branch. The vertices are drawn as triangles, so line
                // data must come in groups of three vertices.
                glDrawArrays(GL_TRIANGLES, 0, vertexCount);
                // The main program has to be current again for the next piece and for the colour
                // map reset after the loop, which set uniforms without binding.
                BindShader(m_mainProgram);
                // In a transparent pass blending is already on and depth writes are off, so there
                // is nothing to put back.
                if (!transparent) {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                }
            } else {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(0.0f, 8.0f);
                m_mainProgram->setUniformValue(m_main.mvMatrix, ToQt(V * M));
                m_mainProgram->setUniformValue(m_main.normalMatrix, N);
                glDrawArrays(static_cast<GLenum>(mode), 0, vertexCount);
                glPolygonOffset(0.0f, 0.0f);
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
            // Unbound after each piece so that the next one, if it has no texture, does not find
            // this one on unit 0.
            if (geometry->texture_)
                BindTexture(*this, *geometry->texture_, 0, false);
        }

        if (colorMap != nullptr) {
            // The sampler goes back to unit 0 before unit 1 is emptied, so the next entity does
            // not inherit this map.
            m_mainProgram->setUniformValue(m_main.colorMap, 0);
            BindTexture(*this, *colorMap, 1, false);
        }
    }
    opengl::GeometryGL::OpenGLSanityCheck();
}

void Renderer::DoQPainterPass(QPainter& painter, std::list<EntityPtr>& drawList, bool background)
{
    opengl::GeometryGL::OpenGLSanityCheck();
    for (const EntityPtr& entity : drawList) {
        opengl::GeometryGL::OpenGLSanityCheck();
        // paintGL has already tried to rebuild everything, so an entity still dirty here failed to
        // rebuild and is left out.
        if (!entity || !entity->visible() || entity->dirty())
            continue;
        for (const auto& piece : entity->geometries()) {
            opengl::GeometryGL::OpenGLSanityCheck();
            auto* geometry = dynamic_cast<qpainter::GeometryQP*>(piece.get());
            // With background true the pieces whose overlay is 0 pass, and with false those with
            // any other value, so the two calls in a frame draw each piece at most once.
            if (geometry == nullptr || (geometry->overlay != 0) == background)
                continue;
            geometry->init();
            geometry->Draw(painter);
        }
    }
    opengl::GeometryGL::OpenGLSanityCheck();
}

void Renderer::cleanup(std::list<EntityPtr>&)
{
    // Called with the view's context current: the programs go with it.
    m_boundProgram.reset();
    // m_boundProgram shares ownership with one of these two, so all three have to be reset before
    // a program is really destroyed. A later paintGL then stops at its null check.
    m_mainProgram.reset();
    m_lineProgram.reset();
}

} // namespace orvale::view
