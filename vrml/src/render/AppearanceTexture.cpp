/*
 * Builds the texture state the shape shader needs for one Appearance. It looks the Appearance's
 * texture up in the cache, binds it to unit 0 and sets the component-count uniform; only when that
 * count is nonzero does it also upload the TextureTransform matrix. Uniform locations come from a
 * TextureUniforms built once per program, and the matrix helpers compose row-major 3×3 matrices.
 */
#include "AppearanceTexture.h"

#include "FieldAccess.h"

#include <cmath>

namespace vrml::render {
namespace {

using Matrix3 = std::array<float, 9>;

// Row-major product a·b; applied to a column vector, b acts first.
Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) out[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return out;
}

// The offset sits in the last column of each row, as a homogeneous column vector expects.
Matrix3 translation(float s, float t) { return {1, 0, s, 0, 1, t, 0, 0, 1}; }

}  // namespace

// A name the program lacks yields location -1, and OpenGL ignores uniform sets at -1.
TextureUniforms::TextureUniforms(GLuint program)
    : components(glGetUniformLocation(program, "textureComponents")),
      matrix(glGetUniformLocation(program, "textureMatrix"))
{
}

Matrix3 textureMatrix(const VrmlNode* node)
{
    if (!node) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Absent fields take the VRML defaults: center and translation zero, scale one, rotation zero.
    const auto center = floatsField<VrmlSFVec2f, 2>(*node, "center", {0, 0});
    const auto scale = floatsField<VrmlSFVec2f, 2>(*node, "scale", {1, 1});
    const auto offset = floatsField<VrmlSFVec2f, 2>(*node, "translation", {0, 0});
    const float angle = floatField(*node, "rotation", 0);
    const float c = std::cos(angle), s = std::sin(angle);
    const Matrix3 rotate{c, -s, 0, s, c, 0, 0, 0, 1};
    const Matrix3 stretch{scale[0], 0, 0, 0, scale[1], 0, 0, 0, 1};
    // Read right to left on a coordinate: add translation, add center, rotate, scale, subtract
    // center. For example, scale (2,2) with zero center maps (0.5,0.5) to (1,1).
    return multiply(multiply(multiply(multiply(translation(-center[0], -center[1]), stretch), rotate),
                             translation(center[0], center[1])),
                    translation(offset[0], offset[1]));
}

int applyAppearanceTexture(const VrmlNode* appearance, TextureCache& cache, const TextureUniforms& at)
{
    VrmlNode* node = appearance ? nodeField(*appearance, "texture") : nullptr;
    const LoadedTexture* texture = node ? cache.get(*node) : nullptr;
    const int components = texture ? texture->components : 0;
    glActiveTexture(GL_TEXTURE0);
    // Binding 0 for an untextured shape keeps it from sampling the previous shape's texture.
    glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
    glUniform1i(at.components, components);
    if (components) {
        const Matrix3 m = textureMatrix(appearance ? nodeField(*appearance, "textureTransform") : nullptr);
        // GL_TRUE transposes, because the matrix is stored in rows and GLSL reads columns.
        glUniformMatrix3fv(at.matrix, 1, GL_TRUE, m.data());
    }
    return components;
}

}  // namespace vrml::render
