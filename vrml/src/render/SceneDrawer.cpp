#include "SceneDrawer.h"

#include "FieldAccess.h"

#include "vrml/ScenePaths.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeTransform.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vrml::render {
namespace {

// Deeper trees than this are not drawn below that depth: the walk recurses, and the stack is finite.
constexpr int kMaxDepth = 2000;
// Nodes visited in one frame at most: a node shared at every level of a deep tree lies on
// exponentially many paths, and a frame has to end.
constexpr std::size_t kMaxVisits = 2'000'000;

Matrix4x4 perspective(float fovY, float aspect, float nearZ, float farZ)
{
    Matrix4x4 m;
    const float f = 1.0f / std::tan(fovY / 2);
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    m(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    m(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    m(3, 2) = -1;
    m(3, 3) = 0;
    return m;
}

Vec3 normalized(const Vec3& v)
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0) || !std::isfinite(len)) return {0, 0, -1};
    return {v[0] / len, v[1] / len, v[2] / len};
}

void uploadMatrix(GLint location, const Matrix4x4& m)
{
    glUniformMatrix4fv(location, 1, GL_TRUE, m.data());   // row-major storage
}

// The children a grouping node draws, as drawn (PROTO instances by their first body node).
std::vector<VrmlNode*> drawnChildren(VrmlNode& node)
{
    std::vector<VrmlNode*> out;
    const std::string& type = node.nodeType().getName();
    if (VrmlNodeInline* in = node.toInline()) {
        for (const VrmlNodePtr& child : in->loadedChildren()) out.push_back(effectiveNode(child.get()));
    } else if (type == "Switch") {
        const auto* choice = fieldOf<VrmlMFNode>(node, "choice");
        int which = intField(node, "whichChoice", -1);
        if (choice && which >= 0 && static_cast<std::size_t>(which) < choice->size())
            out.push_back(effectiveNode((*choice)[static_cast<std::size_t>(which)].get()));
    } else if (type == "LOD") {
        const auto* level = fieldOf<VrmlMFNode>(node, "level");
        if (level && level->size() > 0) out.push_back(effectiveNode((*level)[0].get()));
    } else if (VrmlNodeGroup* group = node.toGroup()) {
        for (const VrmlNodePtr& child : group->children().get()) out.push_back(effectiveNode(child.get()));
    }
    return out;
}

}  // namespace

void SceneDrawer::setupCamera(VrmlScene& scene, int width, int height)
{
    Vec3 position{0, 0, 10};
    float orientation[4] = {0, 0, 1, 0};
    float fov = 0.785398f;
    Matrix4x4 placement;
    if (VrmlNode* top = scene.bindableViewpointTop(); top && top->toViewpoint()) {
        VrmlNodeViewpoint* vp = top->toViewpoint();
        position = {vp->position()[0], vp->position()[1], vp->position()[2]};
        for (int i = 0; i < 4; ++i) orientation[i] = vp->orientation()[i];
        fov = vp->fieldOfView();
        placement = vrml::accumulatedTransform(*vp);
    }
    if (!(fov > 0.01f && fov < 3.1f)) fov = 0.785398f;
    Matrix4x4 translate, rotate;
    translate.setToTranslation(position.data());
    rotate.setToRotation(orientation, orientation[3]);
    Matrix4x4 camera = placement * translate * rotate;   // camera coordinates to the world's
    if (!camera.inverse(view_)) view_ = Matrix4x4();

    // The field of view spans the smaller side of the picture.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float fovY = aspect >= 1 ? fov : 2 * std::atan(std::tan(fov / 2) / aspect);
    uploadMatrix(program_.at().projection, perspective(fovY, aspect, 0.1f, 10000.0f));
}

void SceneDrawer::draw(VrmlScene& scene, int width, int height)
{
    Vec3 sky{0, 0, 0};
    if (VrmlNode* background = effectiveNode(scene.bindableBackgroundTop())) {
        const auto* skyColor = fieldOf<VrmlMFColor>(*background, "skyColor");
        if (skyColor && skyColor->size() > 0) sky = {(*skyColor)[0][0], (*skyColor)[0][1], (*skyColor)[0][2]};
    }
    glViewport(0, 0, width, height);
    glClearColor(sky[0], sky[1], sky[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(program_.id());

    setupCamera(scene, width, height);
    lights_.clear();
    visits_ = 0;
    transparent_.clear();
    if (scene.headlightOn()) lights_.push_back({{0, 0, -1}, {1, 1, 1}, 1.0f, 0.0f});
    if (VrmlNode* root = scene.getRoot()) visit(root, Matrix4x4(), 0);
    drawDeferred();
    glUseProgram(0);
    glBindVertexArray(0);
    cache_.dropExpired();
}

void SceneDrawer::visitChildren(const std::vector<VrmlNode*>& children, const Matrix4x4& model, int depth)
{
    // A DirectionalLight lights its siblings and what lies below them, nothing else.
    const std::size_t lightsBefore = lights_.size();
    const Matrix4x4 modelView = view_ * model;
    for (VrmlNode* child : children) {
        if (!child || child->nodeType().getName() != "DirectionalLight") continue;
        if (!boolField(*child, "on", true) || lights_.size() >= static_cast<std::size_t>(kMaxLights)) continue;
        Vec3 d = vec3Field(*child, "direction", {0, 0, -1}), eye;
        modelView.transformVector(d.data(), eye.data());
        lights_.push_back({normalized(eye), colorField(*child, "color", {1, 1, 1}),
                           floatField(*child, "intensity", 1), floatField(*child, "ambientIntensity", 0)});
    }
    for (VrmlNode* child : children) visit(child, model, depth + 1);
    lights_.resize(lightsBefore);
}

void SceneDrawer::visit(VrmlNode* node, const Matrix4x4& model, int depth)
{
    if (!node || depth > kMaxDepth || ++visits_ > kMaxVisits) return;
    if (node->nodeType().getName() == "Shape") {
        drawShape(*node, model, true);
        return;
    }
    if (VrmlNodeTransform* transform = node->toTransform()) {
        visitChildren(drawnChildren(*node), model * transform->transform(), depth);
        return;
    }
    std::vector<VrmlNode*> children = drawnChildren(*node);
    if (!children.empty()) visitChildren(children, model, depth);
}

void SceneDrawer::drawDeferred()
{
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Deferred& a, const Deferred& b) { return a.eyeZ < b.eyeZ; });   // farthest first
    glDepthMask(GL_FALSE);   // transparent surfaces do not hide what is drawn after them
    for (Deferred& d : transparent_) {
        lights_.swap(d.lights);
        drawShape(*d.shape, d.model, false);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    lights_.clear();
}

void SceneDrawer::drawShape(VrmlNode& shape, const Matrix4x4& model, bool deferTransparent)
{
    VrmlNode* geometry = nodeField(shape, "geometry");
    if (!geometry) return;
    const CompiledGeometry* compiled = cache_.get(*geometry);
    if (!compiled || compiled->vertexCount == 0) return;

    const auto& at = program_.at();
    const Matrix4x4 modelView = view_ * model;
    uploadMatrix(at.modelView, modelView);
    Matrix4x4 inverse;
    if (!modelView.inverse(inverse)) return;   // flattened by a zero scale: nothing to see
    float normalMatrix[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) normalMatrix[r * 3 + c] = inverse(c, r);   // inverse transpose
    glUniformMatrix3fv(at.normalMatrix, 1, GL_TRUE, normalMatrix);

    VrmlNode* appearance = nodeField(shape, "appearance");
    VrmlNode* material = appearance ? nodeField(*appearance, "material") : nullptr;
    glUniform1i(at.lit, material != nullptr);
    glUniform1i(at.useVertexColor, compiled->hasColors);
    Vec3 diffuse{0.8f, 0.8f, 0.8f}, emissive{0, 0, 0}, specular{0, 0, 0};
    float ambientIntensity = 0.2f, shininess = 0.2f, transparency = 0;
    if (material) {
        diffuse = colorField(*material, "diffuseColor", diffuse);
        emissive = colorField(*material, "emissiveColor", emissive);
        specular = colorField(*material, "specularColor", specular);
        ambientIntensity = floatField(*material, "ambientIntensity", ambientIntensity);
        shininess = floatField(*material, "shininess", shininess);
        transparency = floatField(*material, "transparency", transparency);
    }
    // Textures with an alpha channel are drawn with the transparent shapes.
    const int textureComponents = applyAppearanceTexture(appearance, textures_, textureAt_);
    const bool blended = transparency > 0 || textureComponents == 2 || textureComponents == 4;
    if (deferTransparent && blended) {
        const float origin[3] = {0, 0, 0};
        float eye[3];
        modelView.transformPoint(origin, eye);
        transparent_.push_back({&shape, model, lights_, eye[2]});
        return;
    }
    glUniform3fv(at.diffuse, 1, diffuse.data());
    glUniform3fv(at.emissive, 1, emissive.data());
    glUniform3fv(at.specular, 1, specular.data());
    glUniform1f(at.ambientIntensity, ambientIntensity);
    glUniform1f(at.shininess, shininess);
    glUniform1f(at.transparency, transparency);

    const int count = static_cast<int>(lights_.size());
    float directions[3 * kMaxLights] = {}, colors[3 * kMaxLights] = {};
    float intensities[kMaxLights] = {}, ambients[kMaxLights] = {};
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            directions[3 * i + k] = lights_[static_cast<std::size_t>(i)].direction[static_cast<std::size_t>(k)];
            colors[3 * i + k] = lights_[static_cast<std::size_t>(i)].color[static_cast<std::size_t>(k)];
        }
        intensities[i] = lights_[static_cast<std::size_t>(i)].intensity;
        ambients[i] = lights_[static_cast<std::size_t>(i)].ambient;
    }
    glUniform1i(at.lightCount, count);
    glUniform3fv(at.lightDirection, kMaxLights, directions);
    glUniform3fv(at.lightColor, kMaxLights, colors);
    glUniform1fv(at.lightIntensity, kMaxLights, intensities);
    glUniform1fv(at.lightAmbient, kMaxLights, ambients);

    if (compiled->solid) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glBindVertexArray(compiled->vertexArray);
    glDrawArrays(compiled->primitive, 0, compiled->vertexCount);
}

}  // namespace vrml::render
