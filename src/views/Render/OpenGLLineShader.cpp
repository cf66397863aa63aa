#include "src/views/Render/OpenGLLineShader.h"

#include "src/views/Render/OpenGLShader.h"

namespace orvale::opengl {

bool OpenGLLineShader::s_enabled = true;

namespace {

// texture = (tx, ty): the sign of tx tells the end (negative: the segment's first point,
// A) and |tx| - 1 is the width in pixels; the sign of ty tells the side. The normal slot
// holds a point further along the segment, so both ends see the same direction. Each
// vertex moves d pixels outwards along and across the line, d leaving room for the
// anti-aliased fade, and carries its position in pixels along (u, 0 at A) and across
// (v) the line to the fragment stage.
const char* const kLegacyLineVertexSource = R"(// Constants
const float antialias = 0.5;
attribute vec3 vertex;
attribute vec3 normal;
attribute vec4 color;
attribute vec2 texture;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat3 normalMatrix;
varying float v_discard;
varying vec4 v_color;
varying vec2 v_texCoord;
varying float v_lineWidth;
varying float v_lineLength;
varying float v_antialias;

vec2 toPixels(vec4 clip, vec2 view)
{
    return (0.5 + 0.5 * (clip.xy / clip.w)) * view;
}

void main()
{
    float lineWidth;
    float dx;
    float dy;
    if (texture.x < 0.0) {
        lineWidth = -texture.x - 1.0;
        dx = -1.0;
    } else {
        lineWidth = texture.x - 1.0;
        dx = 1.0;
    }
    dy = texture.y < 0.0 ? -1.0 : 1.0;

    vec2 view = normalMatrix[1].xy;
    mat4 trans = projMatrix * mvMatrix;
    vec4 curClip = trans * vec4(vertex, 1.0);
    vec4 nxtClip = trans * vec4(normal, 1.0);
    vec2 cur = toPixels(curClip, view);
    vec2 nxt = toPixels(nxtClip, view);

    float alpha = color.a;
    if (lineWidth < 1.0)
        alpha *= lineWidth;
    v_color = clamp(vec4(color.rgb, alpha), 0.0, 1.0);

    float screenLength = length(nxt - cur);
    v_discard = screenLength < 0.001 ? 1.0 : 0.0;
    vec2 du = screenLength < 0.001 ? vec2(1.0, 0.0) : (nxt - cur) / screenLength;
    vec2 dv = vec2(-du.y, du.x);

    float d = ceil(lineWidth + 2.5 * antialias);
    vec2 newCur = cur + (du * dx + dv * dy) * d;
    gl_Position = vec4(curClip.w * (2.0 * newCur / view - 1.0), curClip.z, curClip.w);

    float u = dx < 0.0 ? -d : screenLength + d;
    v_texCoord = vec2(u, dy * d);
    v_lineWidth = lineWidth;
    v_lineLength = screenLength;
    v_antialias = antialias;
}
)";

// Full colour up to half the width plus the anti-alias zone from the segment (with round
// caps), then a Gaussian fade; fragments fainter than 0.001 are dropped.
const char* const kLegacyLineFragmentSource = R"(// Uniforms
uniform sampler2D texture;
varying float v_discard;
varying vec4 v_color;
varying vec2 v_texCoord;
varying float v_lineWidth;
varying float v_lineLength;
varying float v_antialias;

void main()
{
    if (v_discard > 0.5)
        discard;
    float u = v_texCoord.x;
    float v = v_texCoord.y;
    float dist;
    if (u < 0.0)
        dist = sqrt(u * u + v * v);
    else if (u > v_lineLength)
        dist = sqrt((u - v_lineLength) * (u - v_lineLength) + v * v);
    else
        dist = abs(v);
    float t = dist - v_lineWidth / 2.0 - v_antialias;
    if (t < 0.0) {
        gl_FragColor = clamp(v_color, 0.0, 1.0);
    } else {
        t = t / v_antialias;
        float a = exp(-t * t) * v_color.a;
        if (a > 0.001)
            gl_FragColor = clamp(vec4(v_color.rgb, a), 0.0, 1.0);
        else
            discard;
    }
}
)";

} // namespace

std::unique_ptr<QOpenGLShaderProgram> OpenGLLineShader::MakeLineShader(
    std::initializer_list<std::string> attributeNames)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    const bool core = UseCoreProfileShaders();
    if (!BuildShaderProgram(*program, core ? kCoreVertexSource : kLegacyLineVertexSource,
                            core ? kCoreFragmentSource : kLegacyLineFragmentSource, attributeNames))
        return nullptr;
    return program;
}

void OpenGLLineShader::Enable(bool enable)
{
    s_enabled = enable;
}

bool OpenGLLineShader::IsEnabled()
{
    return s_enabled;
}

} // namespace orvale::opengl
