/*
 * Compiles and links the GLSL programs that draw the 3D views, picking a core or legacy source
 * pair from the default surface format. MakeShader builds the main program through
 * BuildShaderProgram, which the line program's builder uses as well. An edit to the core sources
 * or to the binding order therefore reaches both programs.
 */
#include "src/views/Render/OpenGLShader.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QSurfaceFormat>

namespace orvale::opengl {

// A vertex supplied with three components still works as vec4, since GL fills the missing w with
// 1. The colour is passed on without lighting.
const char* const kCoreVertexSource = R"(#version 150
in vec4 vertex;
in vec3 normal;
in vec4 color;
out vec3 vert;
out vec3 vertNormal;
out vec4 colorOut;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat3 normalMatrix;
void main()
{
    vert = vertex.xyz;
    vertNormal = normalMatrix * normal;
    colorOut = color;
    gl_Position = projMatrix * mvMatrix * vertex;
}
)";

// colorOut must keep one name and type in both stages, because the linker pairs them by name.
// There is no texture lookup, so textured geometry shows its vertex colours here.
const char* const kCoreFragmentSource = R"(#version 150
in highp vec3 vert;
in highp vec3 vertNormal;
in highp vec4 colorOut;
out highp vec4 fragColor;
uniform highp vec3 lightPos;
void main()
{
    fragColor = colorOut;
}
)";

namespace {

// An untextured triangle needs u = -1 at all its vertices, because the fragment stage tests the
// interpolated coordinate for equality with -1.
const char* const kLegacyVertexSource = R"(attribute vec3 vertex;
attribute vec3 normal;
attribute vec4 color;
attribute vec2 texture;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat3 normalMatrix;
varying vec3 vertVert;
varying vec3 vertNormal;
varying vec4 vertColor;
varying vec2 vertTexCoord;
void main()
{
    vertVert = vertex;
    vertNormal = normalMatrix * normal;
    vertColor = color;
    vertTexCoord = texture;
    gl_Position = projMatrix * mvMatrix * vec4(vertex, 1.0);
}
)";

// A textured fragment holds a 32-bit fixed-point SPL value packed into the four 8-bit
// channels (R most significant); the dot product with colorDecode gives
// (R * 2^24 + G * 2^16 + B * 2^8 + A) / (2^32 - 1), back in [0, 1]. The decode is linear,
// so texture filtering interpolates the SPL value itself and the colour map is looked
// up afterwards.
const char* const kLegacyFragmentSource = R"(uniform sampler2D colorMap;
uniform sampler2D texture;
varying vec3 vertVert;
varying vec3 vertNormal;
varying vec4 vertColor;
varying vec2 vertTexCoord;
const vec4 colorDecode = vec4(0.99609375023192114895, 0.0038909912118434419881,
                              1.5199184421263445266e-5, 5.937181414556033307e-8);
void main()
{
    if (vertTexCoord.s == -1.0) {
        gl_FragColor = clamp(vertColor, 0.0, 1.0);
    } else {
        float v = dot(texture2D(texture, vertTexCoord), colorDecode);
        gl_FragColor = texture2D(colorMap, vec2(v, 0.5));
    }
}
)";

} // namespace

bool UseCoreProfileShaders()
{
    // This reads the application-wide default, not the current context, so both have to agree on
    // the profile.
    return QSurfaceFormat::defaultFormat().profile() == QSurfaceFormat::CoreProfile;
}

bool BuildShaderProgram(QOpenGLShaderProgram& program, const char* vertexSource, const char* fragmentSource,
                        std::initializer_list<std::string> attributeNames)
{
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource)) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Cannot add OpenGL vertex shader");
        return false;
    }
    if (!program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource)) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Cannot add OpenGL fragment shader");
        return false;
    }
    // Locations take effect only at link time, so binding comes first. A list of "vertex",
    // "normal", "color" gives 0, 1 and 2, and the vertex attribute setup has to use the same
    // order.
    int location = 0;
    for (const std::string& name : attributeNames)
        program.bindAttributeLocation(name.c_str(), location++);
    if (!program.link()) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Cannot link OpenGL shader");
        return false;
    }
    return true;
}

std::shared_ptr<QOpenGLShaderProgram> MakeShader(std::initializer_list<std::string> attributeNames)
{
    auto program = std::make_shared<QOpenGLShaderProgram>();
    const bool core = UseCoreProfileShaders();
    if (!BuildShaderProgram(*program, core ? kCoreVertexSource : kLegacyVertexSource,
                            core ? kCoreFragmentSource : kLegacyFragmentSource, attributeNames))
        return nullptr;
    return program;
}

} // namespace orvale::opengl
