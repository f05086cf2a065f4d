// SceneDrawer: one frame of a scene. A walk over every path from the root with a matrix stack (a
// node USE'd twice is drawn twice) lists the shapes in view with the lights that reach each; then
// the opaque shapes are drawn, then the transparent ones back to front, over the Background and
// through the Fog.
#pragma once

#include "AppearanceTexture.h"
#include "BackgroundPainter.h"
#include "EnvironmentalSensors.h"
#include "GeometryCache.h"
#include "InstancedPrimitives.h"
#include "LightState.h"
#include "ShaderProgram.h"

#include "vrml/Camera.h"
#include "vrml/Matrix4x4.h"

#include <vector>

class VrmlNode;
class VrmlScene;

namespace vrml::render {

// How a frame is drawn: from where, and with which of the rendering switches on.
struct FrameSettings {
    vrml::Camera camera;                 // in world coordinates
    double fieldOfView = 0.785398;       // across the smaller side of the picture, radians
    bool headlight = true;
    bool lighting = true;
    bool textures = true;
    bool transparency = true;
    bool wireframe = false;
};

class SceneDrawer {
public:
    // The drawing tools live longer than a frame (they hold GL objects); the drawer borrows them.
    struct Tools {
        const ShaderProgram& program;
        const ShaderProgram& instancedProgram;
        GeometryCache& cache;
        InstancedPrimitives& instances;
        BackgroundPainter& background;
        EnvironmentalSensors& sensors;   // filled with the ones the walk meets
        TextureCache& textures;
    };
    explicit SceneDrawer(const Tools& tools)
        : program_(tools.program), instancedProgram_(tools.instancedProgram), cache_(tools.cache),
          instances_(tools.instances), background_(tools.background), sensors_(tools.sensors),
          textures_(tools.textures), textureAt_(tools.program.id()) {}

    // Draws scene into the bound framebuffer with the given viewport size.
    void draw(VrmlScene& scene, const FrameSettings& settings, int width, int height);

    // Whether a sphere (center, radius in model's coordinates) lies in the last frame's view.
    bool inView(const float center[3], float radius, const Matrix4x4& model) const
    {
        return !outsideView(center, radius, view_ * model);
    }

    // Shapes drawn in the last frame, and shapes left out because they lay outside the view.
    std::size_t drawnShapes() const { return drawn_; }
    std::size_t culledShapes() const { return culled_; }

private:
    struct Item {
        VrmlNode* shape;
        const CompiledGeometry* geometry;
        Matrix4x4 model;
        std::size_t lightSet;
        float eyeZ;
        bool transparent;
    };

    void visit(VrmlNode* node, const Matrix4x4& model, int depth);
    void visitChildren(const std::vector<VrmlNode*>& children, const Matrix4x4& model, int depth);
    void addShape(VrmlNode& shape, const Matrix4x4& model);
    void drawItem(const Item& item);
    // A chunked mesh: only the chunks in view, and on a solid mesh only those not turned away.
    void drawChunks(const CompiledGeometry& g, const Matrix4x4& modelView, const Matrix4x4& eyeToModel);
    void setupCamera(VrmlScene& scene, int width, int height);
    bool outsideView(const float center[3], float radius, const Matrix4x4& modelView) const;
    // Adds a primitive shape to the instanced ones; false when it must be drawn on its own.
    bool addInstance(VrmlNode& shape, VrmlNode& geometry, const Matrix4x4& model);
    void drawInstances(VrmlScene& scene);
    void setLights(const ShaderProgram& program, std::size_t lightSet);
    // The texture of a shape's appearance, when textures are drawn and it has one that loads.
    const LoadedTexture* textureOf(VrmlNode* appearance);
    void setupFog(const ShaderProgram& program, VrmlScene& scene);

    const ShaderProgram& program_;
    const ShaderProgram& instancedProgram_;
    GeometryCache& cache_;
    InstancedPrimitives& instances_;
    BackgroundPainter& background_;
    EnvironmentalSensors& sensors_;
    TextureCache& textures_;
    TextureUniforms textureAt_;
    FrameSettings settings_;
    Matrix4x4 view_, projection_;
    float frustum_[4][3] = {};   // side plane normals in eye space (through the eye)
    float nearZ_ = 0.1f, farZ_ = 10000.0f;

    std::vector<Item> items_;
    std::vector<GLsizei> chunkCounts_;
    std::vector<const void*> chunkOffsets_;
    std::vector<std::vector<LightState>> lightSets_;   // directional lights of each scope
    std::size_t currentSet_ = 0;
    std::vector<LightState> everywhere_;               // headlight, point and spot lights
    static constexpr std::size_t kNoLights = ~std::size_t{0}, kNotUploaded = kNoLights - 1;
    std::size_t uploadedLights_ = kNotUploaded;        // the light set the program has now
    std::size_t visits_ = 0;
    std::size_t drawn_ = 0, culled_ = 0;
};

}  // namespace vrml::render
