// SceneDrawer: one frame of a scene — the walk over every path from the root with a matrix stack
// (a node USE'd twice is drawn twice), the lights in scope of each group, and each Shape drawn with
// its Material through the shader program.
#pragma once

#include "AppearanceTexture.h"
#include "GeometryCache.h"
#include "ShaderProgram.h"

#include "vrml/Matrix4x4.h"

#include <vector>

class VrmlNode;
class VrmlScene;

namespace vrml::render {

struct DirectionalLightState {
    Vec3 direction;   // eye coordinates
    Vec3 color;
    float intensity;
    float ambient;
};

class SceneDrawer {
public:
    SceneDrawer(const ShaderProgram& program, GeometryCache& cache, TextureCache& textures)
        : program_(program), cache_(cache), textures_(textures), textureAt_(program.id()) {}

    // Draws scene into the bound framebuffer with the given viewport size.
    void draw(VrmlScene& scene, int width, int height);

private:
    void visit(VrmlNode* node, const Matrix4x4& model, int depth);
    void visitChildren(const std::vector<VrmlNode*>& children, const Matrix4x4& model, int depth);
    // Draws a Shape now, or, when it is transparent (and deferTransparent), keeps it for after
    // the opaque ones.
    void drawShape(VrmlNode& shape, const Matrix4x4& model, bool deferTransparent);
    void drawDeferred();
    void setupCamera(VrmlScene& scene, int width, int height);

    const ShaderProgram& program_;
    GeometryCache& cache_;
    TextureCache& textures_;
    TextureUniforms textureAt_;
    Matrix4x4 view_;
    std::vector<DirectionalLightState> lights_;
    std::size_t visits_ = 0;   // nodes visited this frame, against kMaxVisits
    // Transparent shapes wait until every opaque one is drawn, then go back to front.
    struct Deferred {
        VrmlNode* shape;
        Matrix4x4 model;
        std::vector<DirectionalLightState> lights;
        float eyeZ;
    };
    std::vector<Deferred> transparent_;
};

}  // namespace vrml::render
