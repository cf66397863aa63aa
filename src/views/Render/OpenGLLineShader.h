#pragma once

#include <QOpenGLShaderProgram>

#include <initializer_list>
#include <memory>
#include <string>

namespace orvale::opengl {

// The line program of the 3D views: turns each six-vertex screen-space line of
// GeometryGL into an anti-aliased band of the encoded width in pixels with semicircular
// caps. The renderer sets the view's size in pixels as the first two entries of the
// second column of "normalMatrix" and draws with alpha blending on. Lines thinner than
// a pixel fade instead of thinning; segments shorter than a thousandth of a pixel on
// screen are discarded. Under a core profile the lines are not widened.
//
// The builder needs a current GL context; it logs its failures and returns an empty
// pointer. The switch is process-wide and UI thread only.
class OpenGLLineShader
{
public:
    static std::unique_ptr<QOpenGLShaderProgram> MakeLineShader(std::initializer_list<std::string> attributeNames);

    static void Enable(bool enable);
    static bool IsEnabled();

private:
    static bool s_enabled;
};

} // namespace orvale::opengl
