#pragma once

#include <QOpenGLShaderProgram>

#include <initializer_list>
#include <memory>
#include <string>

namespace orvale::opengl {

// The main program of the 3D views, for triangles and line loops: it passes the vertex
// colour through, or for textured vertices (u other than -1) decodes a packed SPL value
// from the geometry's texture and looks its colour up in the "colorMap" texture. The
// attribute names are bound to locations 0, 1, 2, ... in list order. The legacy
// (attribute/varying) sources are used unless the default surface format asks for a
// core profile. Needs a current GL context. Failures are logged; the result is then
// empty.
std::shared_ptr<QOpenGLShaderProgram> MakeShader(std::initializer_list<std::string> attributeNames);

// Adds the two stages to the program, binds the attribute names in list order and
// links. Logs "Cannot add OpenGL vertex shader", "Cannot add OpenGL fragment shader" or
// "Cannot link OpenGL shader" and returns false at the first failing step. Shared by the
// builders of the main and the line program.
bool BuildShaderProgram(QOpenGLShaderProgram& program, const char* vertexSource, const char* fragmentSource,
                        std::initializer_list<std::string> attributeNames);

// True when the application's default surface format asks for a core profile.
bool UseCoreProfileShaders();

// The main program's core-profile sources, which the line program shares.
extern const char* const kCoreVertexSource;
extern const char* const kCoreFragmentSource;

} // namespace orvale::opengl
