#include "BackgroundPainter.h"

#include "FieldAccess.h"
#include "ShaderProgram.h"
#include "TextureCache.h"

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

// The panorama cube: each face a square at distance 1 around the eye in the Background's
// coordinates, turned to the eye, with the image upright as seen from inside.
const char* kPanoramaVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
uniform mat3 localToEye;
uniform mat4 projection;
out vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = projection * vec4(localToEye * position, 1.0);
}
)";

const char* kPanoramaFragmentSource = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
out vec4 fragColor;
void main() { fragColor = texture(image, uv); }
)";

// Front (-z), back (+z), left (-x), right (+x), top (+y), bottom (-y): four corners each, x y z s t,
// counter-clockwise from the image's lower left as seen from the eye. The top's lower edge and the
// bottom's upper edge meet the front.
constexpr float kCube[6][4][5] = {
    {{-1, -1, -1, 0, 0}, {1, -1, -1, 1, 0}, {1, 1, -1, 1, 1}, {-1, 1, -1, 0, 1}},
    {{1, -1, 1, 0, 0}, {-1, -1, 1, 1, 0}, {-1, 1, 1, 1, 1}, {1, 1, 1, 0, 1}},
    {{-1, -1, 1, 0, 0}, {-1, -1, -1, 1, 0}, {-1, 1, -1, 1, 1}, {-1, 1, 1, 0, 1}},
    {{1, -1, -1, 0, 0}, {1, -1, 1, 1, 0}, {1, 1, 1, 1, 1}, {1, 1, -1, 0, 1}},
    {{-1, 1, -1, 0, 0}, {1, 1, -1, 1, 0}, {1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1}},
    {{-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {1, -1, -1, 1, 1}, {-1, -1, -1, 0, 1}},
};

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
    panoramaProgram_ = program_ ? buildProgram(kPanoramaVertexSource, kPanoramaFragmentSource, error_) : 0;
    if (!panoramaProgram_) return;
    // Two triangles a face.
    std::vector<float> vertices;
    for (const auto& face : kCube)
        for (int corner : {0, 1, 2, 0, 2, 3}) vertices.insert(vertices.end(), face[corner], face[corner] + 5);
    glGenVertexArrays(1, &panoramaArray_);
    glGenBuffers(1, &panoramaBuffer_);
    glBindVertexArray(panoramaArray_);
    glBindBuffer(GL_ARRAY_BUFFER, panoramaBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

BackgroundPainter::~BackgroundPainter()
{
    if (panoramaBuffer_) glDeleteBuffers(1, &panoramaBuffer_);
    if (panoramaArray_) glDeleteVertexArrays(1, &panoramaArray_);
    if (panoramaProgram_) glDeleteProgram(panoramaProgram_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (program_) glDeleteProgram(program_);
}

void BackgroundPainter::paintPanorama(VrmlNode& background, const float eyeToLocal[9], const Matrix4x4& projection,
                                      TextureCache& textures)
{
    float localToEye[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) localToEye[r * 3 + c] = eyeToLocal[c * 3 + r];
    bool any = false;
    for (int side = 0; side < 6; ++side) {
        const LoadedTexture* texture = textures.getPanorama(background, side);
        if (!texture) continue;
        if (!any) {
            glUseProgram(panoramaProgram_);
            glUniformMatrix3fv(glGetUniformLocation(panoramaProgram_, "localToEye"), 1, GL_TRUE, localToEye);
            glUniformMatrix4fv(glGetUniformLocation(panoramaProgram_, "projection"), 1, GL_TRUE, projection.data());
            glUniform1i(glGetUniformLocation(panoramaProgram_, "image"), 0);
            glBindVertexArray(panoramaArray_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glActiveTexture(GL_TEXTURE0);
            any = true;
        }
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glDrawArrays(GL_TRIANGLES, side * 6, 6);
    }
    if (any) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_BLEND);
    }
}

void BackgroundPainter::paint(VrmlNode* background, const Matrix4x4& view, const Matrix4x4& projection,
                              TextureCache* textures)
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
    if (background && textures && panoramaProgram_) paintPanorama(*background, eyeToLocal, projection, *textures);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace vrml::render
