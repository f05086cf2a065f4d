#include "BackgroundPainter.h"

#include "FieldAccess.h"
#include "ShaderProgram.h"

#include "vrml/ScenePaths.h"

#include <algorithm>
#include <vector>

namespace vrml::render {
namespace {

constexpr int kMaxBands = 16;

// One triangle that covers the screen; each pixel finds its viewing direction in world space.
const char* kVertexSource = R"(#version 330 core
out vec2 ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Sky colours run from the zenith (skyColor[0]) through skyAngle[i] (skyColor[i+1]); past the last
// angle the last colour holds. Ground colours run the same way up from the nadir, and above the
// last groundAngle the sky shows through.
const char* kFragmentSource = R"(#version 330 core
in vec2 ndc;
uniform mat3 eyeToLocal;
uniform vec2 halfExtent;   // tangents of the half fields of view across and up
uniform int skyCount;
uniform vec3 skyColor[16];
uniform float skyAngle[16];
uniform int groundCount;
uniform vec3 groundColor[16];
uniform float groundAngle[16];
out vec4 fragColor;

vec3 band(float angle, int count, vec3 colors[16], float angles[16]) {
    if (angle <= 0.0 || count == 1) return colors[0];
    for (int i = 0; i + 1 < count; ++i) {
        float from = i == 0 ? 0.0 : angles[i - 1];
        if (angle <= angles[i]) {
            float span = angles[i] - from;
            return mix(colors[i], colors[i + 1], span > 0.0 ? (angle - from) / span : 1.0);
        }
    }
    return colors[count - 1];
}

void main() {
    vec3 dir = normalize(eyeToLocal * vec3(ndc * halfExtent, -1.0));
    float fromZenith = acos(clamp(dir.y, -1.0, 1.0));
    float fromNadir = 3.14159265 - fromZenith;
    vec3 color = skyCount > 0 ? band(fromZenith, skyCount, skyColor, skyAngle) : vec3(0.0);
    if (groundCount > 0 && (groundCount == 1 ? fromNadir <= 0.0 : fromNadir <= groundAngle[groundCount - 2]))
        color = band(fromNadir, groundCount, groundColor, groundAngle);
    fragColor = vec4(color, 1.0);
}
)";

// The colours of a field and the angles of its companion, as many as the angles allow (one colour
// more than angles), at most kMaxBands.
int readBands(const VrmlNode& node, const char* colorName, const char* angleName, float* colors, float* angles)
{
    const auto* c = fieldOf<VrmlMFColor>(node, colorName);
    const auto* a = fieldOf<VrmlMFFloat>(node, angleName);
    const std::size_t angleCount = a ? a->size() : 0;
    std::size_t count = c ? std::min<std::size_t>({c->size(), angleCount + 1, kMaxBands}) : 0;
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) colors[3 * i + k] = (*c)[i][k];
    float last = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // Angles go up; one that does not ends the bands there.
        const float angle = (*a)[i][0];
        if (!(angle >= last)) {
            count = i + 1;
            break;
        }
        angles[i] = last = angle;
    }
    return static_cast<int>(count);
}

}  // namespace

BackgroundPainter::BackgroundPainter()
{
    program_ = buildProgram(kVertexSource, kFragmentSource, error_);
    if (program_) glGenVertexArrays(1, &vertexArray_);
}

BackgroundPainter::~BackgroundPainter()
{
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (program_) glDeleteProgram(program_);
}

void BackgroundPainter::paint(const VrmlNode* background, const Matrix4x4& view, const Matrix4x4& projection)
{
    if (!program_) return;
    float sky[3 * kMaxBands] = {}, skyAngles[kMaxBands] = {}, ground[3 * kMaxBands] = {}, groundAngles[kMaxBands] = {};
    int skyCount = 0, groundCount = 0;
    if (background) {
        skyCount = readBands(*background, "skyColor", "skyAngle", sky, skyAngles);
        groundCount = readBands(*background, "groundColor", "groundAngle", ground, groundAngles);
    }
    // The sky turns with the Background's coordinate system (and only turns: it is infinitely far).
    // The transpose of the pure rotation from there to the eye takes eye directions back.
    float turn[4];
    (background ? view * vrml::accumulatedTransform(*background) : view).getRotation(turn);
    Matrix4x4 localToEye;
    localToEye.setToRotation(turn, turn[3]);
    float eyeToLocal[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) eyeToLocal[r * 3 + c] = localToEye(c, r);
    if (projection(0, 0) == 0 || projection(1, 1) == 0) return;
    const float halfExtent[2] = {1 / projection(0, 0), 1 / projection(1, 1)};

    glUseProgram(program_);
    auto u = [this](const char* name) { return glGetUniformLocation(program_, name); };
    glUniformMatrix3fv(u("eyeToLocal"), 1, GL_TRUE, eyeToLocal);
    glUniform2fv(u("halfExtent"), 1, halfExtent);
    glUniform1i(u("skyCount"), skyCount);
    glUniform3fv(u("skyColor"), kMaxBands, sky);
    glUniform1fv(u("skyAngle"), kMaxBands, skyAngles);
    glUniform1i(u("groundCount"), groundCount);
    glUniform3fv(u("groundColor"), kMaxBands, ground);
    glUniform1fv(u("groundAngle"), kMaxBands, groundAngles);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vrml::render
