// AppearanceTexture: what an Appearance's texture and TextureTransform ask of the shader for one
// shape — the texture bound, how many components it has, and the matrix applied to the shape's
// texture coordinates.
#pragma once

#include "TextureCache.h"

#include <array>

namespace vrml::render {

// The texture's uniforms in the shape program, looked up once per program.
struct TextureUniforms {
    explicit TextureUniforms(GLuint program);
    GLint components, matrix;
};

// A TextureTransform's effect on texture coordinates, a 3×3 matrix in rows: translated first, then
// scaled and rotated about the center. The identity for no node.
std::array<float, 9> textureMatrix(const VrmlNode* textureTransform);

// Binds the appearance's texture to unit 0 and sets its uniforms; the texture's component count
// (0 when it draws untextured).
int applyAppearanceTexture(const VrmlNode* appearance, TextureCache& cache, const TextureUniforms& at);

}  // namespace vrml::render
