#pragma once

// A bare OpenGL view for the GL tests: draws a list of geometries the way the views do
// (main program for triangles, line program for screen-space lines, projection and
// camera from a Viewport), then paints the overlay geometries with QPainter on top.

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/OpenGLLineShader.h"
#include "src/views/Render/OpenGLShader.h"
#include "src/views/Render/Viewport.h"
#include "support/DisplayTestSupport.h"

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>
#include <QOpenGLWidget>
#include <QPainter>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

namespace orvale::gl_test {

inline QMatrix4x4 ToQt(const math::Mat4& m)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(m.Data()[i]);
    return QMatrix4x4(values); // row by row, as Mat4 stores it
}

// Shows the widget and waits (bounded) until it is exposed; succeeds once it has a
// valid OpenGL context.
inline ::testing::AssertionResult ShowAndWait(QOpenGLWidget& widget)
{
    const ::testing::AssertionResult exposed = test::ShowExposed(widget);
    // Rendering once creates the context even where the window is not exposed yet.
    widget.grabFramebuffer();
    if (widget.context() != nullptr && widget.context()->isValid())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no valid OpenGL context"
                                         << (exposed ? std::string() : std::string("; ") + exposed.message());
}

// Keeps the frame as name.png in HALVARD_SCREENSHOT_DIR, when that is set, for a look by eye.
inline void SaveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("HALVARD_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + "/" + name + ".png");
}

// Turns the event loop a while (ten turns of up to 20 ms), so that timers, deferred
// reports and the views' repaints run.
inline void Settle(const char* what = "the window to settle")
{
    const test::Waiting waiting(what);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window as the X server shows it (a widget grab does not compose the views' frames).
inline QImage WindowPicture(QWidget& window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->grabWindow(window.winId()).toImage() : window.grab().toImage();
}

class GlTestWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    GlTestWidget()
    {
        resize(200, 200);
    }

    ~GlTestWidget() override
    {
        // The base destructor destroys the context, which would call back into this
        // half-destroyed object: cut the connection first.
        disconnect(m_contextConnection);
        cleanup();
    }

    // Shows the widget and waits (bounded) until it is exposed and initialised.
    ::testing::AssertionResult ShowAndWait() { return gl_test::ShowAndWait(*this); }

    void cleanup()
    {
        if (!m_initialised)
            return;
        makeCurrent();
        for (auto& geometry : geometries)
            geometry->FreeGLResources();
        colorMap.reset();
        mainProgram.reset();
        lineProgram.reset();
        doneCurrent();
        m_initialised = false;
    }

    view::Viewport viewport;
    std::vector<std::shared_ptr<opengl::GeometryGL>> geometries;
    std::vector<std::shared_ptr<qpainter::GeometryQP>> overlays;
    QImage colorMapImage;
    std::unique_ptr<QOpenGLTexture> colorMap;
    std::shared_ptr<QOpenGLShaderProgram> mainProgram;
    std::shared_ptr<QOpenGLShaderProgram> lineProgram;
    int drawnGeometries = 0;

protected:
    void initializeGL() override
    {
        initializeOpenGLFunctions();
        m_contextConnection = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { cleanup(); });
        mainProgram = opengl::MakeShader({"vertex", "normal", "color", "texture"});
        lineProgram = opengl::OpenGLLineShader::MakeLineShader({"vertex", "normal", "color", "texture"});
        m_initialised = true;
    }

    void resizeGL(int w, int h) override { viewport.Resize(w, h); }

    void paintGL() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!colorMapImage.isNull() && !colorMap) {
            colorMap = std::make_unique<QOpenGLTexture>(colorMapImage);
            colorMap->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
            colorMap->setWrapMode(QOpenGLTexture::ClampToEdge);
        }
        drawnGeometries = 0;
        for (auto& geometry : geometries)
            Draw(*geometry);

        QPainter painter(this);
        for (auto& overlay : overlays) {
            overlay->init();
            overlay->Draw(painter);
        }
    }

private:
    void Draw(opengl::GeometryGL& geometry)
    {
        const bool line = geometry.glMode_ == opengl::GeometryGL::kLines;
        QOpenGLShaderProgram* program = line ? lineProgram.get() : mainProgram.get();
        if (program == nullptr || !program->bind())
            return;
        program->setUniformValue("projMatrix", ToQt(viewport.projection()));
        program->setUniformValue("mvMatrix", ToQt(viewport.camera().matrix()));
        QMatrix3x3 normalMatrix;
        if (line) {
            // The line program reads the view size from the second column.
            normalMatrix(0, 1) = static_cast<float>(width());
            normalMatrix(1, 1) = static_cast<float>(height());
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        program->setUniformValue("normalMatrix", normalMatrix);
        if (geometry.texture_)
            geometry.texture_->bind(0);
        if (colorMap) {
            colorMap->bind(1);
            program->setUniformValue("colorMap", 1);
        }
        if (geometry.init()) {
            const int mode = line ? GL_TRIANGLES : (geometry.glMode_ == 2 ? GL_LINE_LOOP : GL_TRIANGLES);
            glDrawArrays(mode, 0,
                         static_cast<GLsizei>(geometry.vertexData_.size() / opengl::GeometryGL::kFloatsPerVertex));
            ++drawnGeometries;
        }
        // The painter that follows must not inherit our attribute arrays.
        for (GLuint i = 0; i < 4; ++i)
            glDisableVertexAttribArray(i);
        if (colorMap)
            colorMap->release(1);
        if (geometry.texture_)
            geometry.texture_->release(0);
        glDisable(GL_BLEND);
        program->release();
    }

    bool m_initialised = false;
    QMetaObject::Connection m_contextConnection;
};

} // namespace orvale::gl_test
