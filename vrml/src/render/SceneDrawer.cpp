/*
 * Draws one frame of a VRML scene with OpenGL in two phases. draw() clears the target, sets the
 * camera from the frame settings and the scene's top NavigationInfo, and paints the background. It
 * then walks the graph: visit and visitChildren carry the model matrix down, gather lights into
 * per-scope sets and a frame-wide list, and pass each Shape to addShape, which queues an Item or
 * hands the shape to the instanced primitives. The second phase draws opaque items, then the
 * instances, then transparent items far to near. The camera must be set before the walk, because
 * culling reads view_, frustum_ and the near and far planes.
 */
#include "SceneDrawer.h"

#include "FieldAccess.h"
#include "Traversal.h"

#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vrml::render {
namespace {

// Builds the usual OpenGL perspective matrix, which maps eye depths -nearZ..-farZ to -1..1 and
// copies -z into w; with fovY = π/2, f is 1, and with near 0.125 and far 20000, m(2,2) is about
// -1.0000125.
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

// GL_TRUE makes GL transpose on upload, so the shaders see the same matrix the C++ code multiplies
// with.
void uploadMatrix(GLint location, const Matrix4x4& m)
{
    glUniformMatrix4fv(location, 1, GL_TRUE, m.data());   // row-major storage
}

// The largest factor by which m stretches a length.
float largestScale(const Matrix4x4& m)
{
    // Takes the longest column of the upper 3×3: a rotation combined with scale (1, 3, 2) gives 3,
    // so a bounding sphere grown by it still covers the shape.
    float largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)));
    return largest;
}

}  // namespace

// Derives view_, the near and far planes, projection_ and frustum_; outsideView reads all of them,
// so this must run before the walk.
void SceneDrawer::setupCamera(VrmlScene& scene, int width, int height)
{
    view_ = settings_.camera.viewing();
    // The avatar's width keeps the near plane off the nose; the visibility limit is the far plane.
    nearZ_ = 0.125f;
    farZ_ = 20000.0f;
    // Without a NavigationInfo the planes stay at 0.125 and 20000.
    if (VrmlNode* info = effectiveNode(scene.bindableNavigationInfoTop())) {
        if (const auto* avatar = fieldOf<VrmlMFFloat>(*info, "avatarSize"); avatar && avatar->size() > 0) {
            const float w = (*avatar)[0][0];
            // Half the avatar width becomes the near plane, so avatarSize 0.25 gives 0.125,
            // clamped to [0.001, 10]; a zero, negative or non-finite width keeps the default.
            if (w > 0 && std::isfinite(w)) nearZ_ = std::clamp(w / 2, 0.001f, 10.0f);
        }
        // A visibilityLimit of 0 (the fallback here), or one not beyond the near plane, leaves the
        // far plane at 20000.
        const float limit = floatField(*info, "visibilityLimit", 0);
        if (limit > nearZ_ && std::isfinite(limit)) farZ_ = limit;
    }
    double fov = settings_.fieldOfView;
    // NaN fails both comparisons, so it falls back to 0.785398 just as out-of-range values do.
    if (!(fov > 0.001 && fov < 3.1)) fov = 0.785398;
    // A zero or negative height would divide by zero, so the aspect falls back to 1.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // In a wide picture the smaller side is the height, so fov is fovY; in a tall one it spans the
    // width: fov π/2 at aspect 0.5 gives tan(fovY/2) = 2, fovY ≈ 2.214.
    const float fovY = aspect >= 1 ? float(fov) : 2 * std::atan(std::tan(float(fov) / 2) / aspect);
    projection_ = perspective(fovY, aspect, nearZ_, farZ_);

    // Inward normals of the four side planes, all through the eye.
    const float ty = std::tan(fovY / 2), tx = ty * aspect;
    // Planes through the eye and the frustum edges x = ±tx·(-z), y = ±ty·(-z): left, right,
    // bottom, top.
    const float sides[4][3] = {{1, 0, -tx}, {-1, 0, -tx}, {0, 1, -ty}, {0, -1, -ty}};
    for (int i = 0; i < 4; ++i) {
        const float len = std::sqrt(sides[i][0] * sides[i][0] + sides[i][1] * sides[i][1] + sides[i][2] * sides[i][2]);
        // Together with the flip below, the two negations cancel, so each stored plane is its side
        // vector at unit length; for the left plane, the point (0, 0, -1) gives tx/len > 0,
        // inside.
        for (int k = 0; k < 3; ++k) frustum_[i][k] = -sides[i][k] / len;
    }
    // The planes above point outwards for x = tx·(-z): flip them so that inside is positive.
    for (auto& plane : frustum_)
        for (float& v : plane) v = -v;
}

// True only when the sphere lies wholly outside the near, far or a side plane, so a sphere cutting
// a plane is kept.
bool SceneDrawer::outsideView(const float center[3], float radius, const Matrix4x4& modelView) const
{
    float c[3];
    modelView.transformPoint(center, c);
    // The radius grows by the largest stretch of modelView, so a non-uniform scale cannot shrink
    // the sphere below the shape.
    const float r = radius * largestScale(modelView);
    // Non-finite values make the comparisons meaningless, so such spheres are never culled.
    if (!std::isfinite(r) || !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) return false;
    // -c[2] is the distance in front of the eye: a sphere at z = -10 with radius 1 spans 9..11 and
    // passes; one at z = +2 spans -3..-1 and lies behind the near plane.
    if (-c[2] + r < nearZ_ || -c[2] - r > farZ_) return true;
    // With unit normals the dot product is the signed distance; below -r the whole sphere is on
    // the outer side.
    for (const auto& p : frustum_)
        if (p[0] * c[0] + p[1] * c[1] + p[2] * c[2] < -r) return true;
    return false;
}

// glUniform writes to the program in use, so program must be bound before this is called.
void SceneDrawer::setupFog(const ShaderProgram& program, VrmlScene& scene)
{
    const auto& at = program.at();
    int kind = 0;
    Vec3 color{1, 1, 1};
    float range = 0;
    if (VrmlNode* fog = effectiveNode(scene.bindableFogTop())) {
        range = floatField(*fog, "visibilityRange", 0);
        color = colorField(*fog, "color", color);
        const auto* type = fieldOf<VrmlSFString>(*fog, "fogType");
        // kind follows the shader's fogKind: 0 none, 1 linear, 2 exponential; a zero, negative or
        // non-finite range means no fog, and any fogType but exactly "EXPONENTIAL", or none, gives
        // linear.
        kind = range > 0 && std::isfinite(range) ? (type && type->get() == "EXPONENTIAL" ? 2 : 1) : 0;
    }
    glUniform1i(at.fogKind, kind);
    glUniform3fv(at.fogColor, 1, color.data());
    glUniform1f(at.fogRange, range);
}

void SceneDrawer::draw(VrmlScene& scene, const FrameSettings& settings, int width, int height)
{
    settings_ = settings;
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The camera comes first because paint receives view_ and projection_.
    setupCamera(scene, width, height);
    background_.paint(effectiveNode(scene.bindableBackgroundTop()), view_, projection_,
                      settings_.textures ? &textures_ : nullptr);

    // lightSets_ restarts with one empty set 0, the scope of everything outside a group holding a
    // DirectionalLight.
    items_.clear();
    instances_.clear();
    sensors_.clear();
    lightSets_.assign(1, {});
    currentSet_ = 0;
    everywhere_.clear();
    visits_ = drawn_ = culled_ = 0;
    if (settings_.headlight) everywhere_.push_back(LightState{});   // white, along the view
    // Nothing is drawn during the walk, so every point and spot light is known by the time any
    // item is drawn, even one met after the shapes it lights.
    if (VrmlNode* root = scene.getRoot()) visit(root, Matrix4x4(), 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(program_.id());
    // Forgetting the uploaded set makes the first drawItem upload its lights.
    uploadedLights_ = kNotUploaded;
    uploadMatrix(program_.at().projection, projection_);
    setupFog(program_, scene);
    glPolygonMode(GL_FRONT_AND_BACK, settings_.wireframe ? GL_LINE : GL_FILL);

    // Opaque items write depth, so transparent ones behind them are hidden later.
    for (const Item& item : items_)
        if (!item.transparent) drawItem(item);
    drawInstances(scene);
    // Transparent surfaces go last, farthest first, and hide nothing drawn after them.
    std::vector<const Item*> transparent;
    for (const Item& item : items_)
        if (item.transparent) transparent.push_back(&item);
    // Eye z is negative in front, so ascending order puts the farthest first: -50 before -5;
    // stable_sort keeps walk order for equal depths.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Item* a, const Item* b) { return a->eyeZ < b->eyeZ; });
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item* item : transparent) drawItem(*item);
        // Depth writes must be back on before the next frame, since glClear of the depth buffer
        // honours the depth mask.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(0);
    glBindVertexArray(0);
    cache_.dropExpired();
}

// Two passes over the children: lights and sensors of all siblings are gathered first, so a
// DirectionalLight lights siblings listed before it too; then each child is walked.
void SceneDrawer::visitChildren(const std::vector<VrmlNode*>& children, const Matrix4x4& model, int depth)
{
    // A DirectionalLight lights its siblings and what lies below them; point and spot lights light
    // the whole world within their radius.
    const Matrix4x4 modelView = view_ * model;
    const std::size_t outerSet = currentSet_;
    for (VrmlNode* child : children) {
        if (!child) continue;
        sensors_.note(*child, model);
        std::optional<LightState> light = lightOf(*child, modelView);
        if (!light) continue;
        if (!isScopedLight(*child)) {
            everywhere_.push_back(*light);
            continue;
        }
        // The group's first scoped light copies the enclosing set, so nested groups also see their
        // ancestors' directional lights; groups without one add no set.
        if (currentSet_ == outerSet) {
            lightSets_.push_back(lightSets_[outerSet]);
            currentSet_ = lightSets_.size() - 1;
        }
        lightSets_[currentSet_].push_back(*light);
    }
    for (VrmlNode* child : children) visit(child, model, depth + 1);
    // Restoring the set keeps a group's directional lights from reaching that group's siblings.
    currentSet_ = outerSet;
}

void SceneDrawer::visit(VrmlNode* node, const Matrix4x4& model, int depth)
{
    // visits_ grows only after the null and depth checks pass, because || stops at the first true
    // operand.
    if (!node || depth > kMaxDepth || ++visits_ > kMaxVisits) return;
    if (node->nodeType().getName() == "Shape") {
        addShape(*node, model);
        return;
    }
    // The children shown and the space they live in may depend on the camera position, so both get
    // it.
    const std::vector<VrmlNode*> children = shownChildren(*node, model, settings_.camera.position);
    if (!children.empty()) visitChildren(children, childSpace(*node, model, settings_.camera.position), depth);
}

void SceneDrawer::addShape(VrmlNode& shape, const Matrix4x4& model)
{
    VrmlNode* geometry = nodeField(shape, "geometry");
    // true from addInstance means the shape was instanced or culled there; either way it needs no
    // Item.
    if (!geometry || addInstance(shape, *geometry, model)) return;
    const CompiledGeometry* compiled = cache_.get(*geometry);
    // Geometry that fails to compile or has no vertices is dropped and not counted.
    if (!compiled || compiled->vertexCount == 0) return;
    const Matrix4x4 modelView = view_ * model;
    if (outsideView(compiled->center, compiled->radius, modelView)) {
        ++culled_;
        return;
    }
    // Shapes see-through by their material, or by their texture's alpha, go with the transparent.
    bool transparent = false;
    VrmlNode* appearance = nodeField(shape, "appearance");
    // With the switch off, material transparency is ignored, as drawItem then uploads 0.
    if (settings_.transparency) {
        VrmlNode* material = appearance ? nodeField(*appearance, "material") : nullptr;
        transparent = material && floatField(*material, "transparency", 0) > 0;
    }
    // A texture with alpha (2 or 4 components) makes the shape transparent even with the switch
    // off.
    if (const LoadedTexture* texture = textureOf(appearance))
        transparent = transparent || texture->components == 2 || texture->components == 4;
    // Only the depth of the sphere centre is kept, as the sort key for transparent items.
    float eye[3];
    modelView.transformPoint(compiled->center, eye);
    items_.push_back({&shape, compiled, model, currentSet_, eye[2], transparent});
}

const LoadedTexture* SceneDrawer::textureOf(VrmlNode* appearance)
{
    VrmlNode* texture = settings_.textures && appearance ? nodeField(*appearance, "texture") : nullptr;
    return texture ? textures_.get(*texture) : nullptr;
}

// The false returns send the shape back to addShape's own path: lighting off, not a primitive, no
// Material, or a texture.
bool SceneDrawer::addInstance(VrmlNode& shape, VrmlNode& geometry, const Matrix4x4& model)
{
    // Lit, opaque and untextured primitives: what most large worlds are made of.
    if (!settings_.lighting) return false;
    const std::optional<InstancedPrimitives::Unit> unit = InstancedPrimitives::unitOf(geometry);
    if (!unit) return false;
    VrmlNode* appearance = nodeField(shape, "appearance");
    VrmlNode* material = appearance ? nodeField(*appearance, "material") : nullptr;
    if (!material || nodeField(*appearance, "texture")) return false;
    // Transparent materials need sorting and blending, which the instanced pass lacks.
    if (settings_.transparency && floatField(*material, "transparency", 0) > 0) return false;
    MaterialValues m;
    m.diffuse = colorField(*material, "diffuseColor", m.diffuse);
    m.emissive = colorField(*material, "emissiveColor", m.emissive);
    m.specular = colorField(*material, "specularColor", m.specular);
    m.ambientIntensity = floatField(*material, "ambientIntensity", m.ambientIntensity);
    m.shininess = floatField(*material, "shininess", m.shininess);
    // The culling sphere has unit->radius and sits at the origin of model·scale space.
    Matrix4x4 scale;
    scale.setToScale(unit->scale.data());
    const float origin[3] = {0, 0, 0};
    if (outsideView(origin, unit->radius, view_ * model * scale)) {
        ++culled_;
        return true;
    }
    instances_.add(*unit, model, m, currentSet_);
    // Instances count as drawn when added, since drawInstances does not count them.
    ++drawn_;
    return true;
}

// The frame-wide lights come first, then the scope's directional lights, the order drawItem uses
// as well.
void SceneDrawer::setLights(const ShaderProgram& program, std::size_t lightSet)
{
    std::vector<LightState> lights = everywhere_;
    const auto& scoped = lightSets_[lightSet];
    lights.insert(lights.end(), scoped.begin(), scoped.end());
    uploadLights(program, lights);
}

// Runs between opaque and transparent items, so blended surfaces show instances behind them.
void SceneDrawer::drawInstances(VrmlScene& scene)
{
    if (instances_.instances() == 0) return;
    const auto& at = instancedProgram_.at();
    glUseProgram(instancedProgram_.id());
    uploadMatrix(at.view, view_);
    uploadMatrix(at.projection, projection_);
    setupFog(instancedProgram_, scene);
    glUniform1i(at.lit, 1);
    glUniform1i(at.useVertexColor, 0);
    glUniform1f(at.transparency, 0);
    // textureComponents has no slot in at(), so its location is looked up by name.
    glUniform1i(glGetUniformLocation(instancedProgram_.id(), "textureComponents"), 0);
    instances_.draw(instancedProgram_, [this](std::size_t lightSet) { setLights(instancedProgram_, lightSet); });
    // uploadedLights_ is cleared so the first transparent drawItem uploads its lights again.
    glUseProgram(program_.id());
    uploadedLights_ = kNotUploaded;
}

void SceneDrawer::drawChunks(const CompiledGeometry& g, const Matrix4x4& modelView, const Matrix4x4& eyeToModel)
{
    // The eye in the mesh's own coordinates: facing away is the same there as in the world's.
    const float origin[3] = {0, 0, 0};
    float eye[3];
    // The eye is the origin of eye space; eyeToModel, the inverse of modelView, carries it into
    // mesh coordinates.
    eyeToModel.transformPoint(origin, eye);
    // Wireframe shows back edges, so turned-away chunks are kept there.
    const bool cullBacks = g.solid && !settings_.wireframe;
    chunkCounts_.clear();
    chunkOffsets_.clear();
    for (const MeshChunk& c : g.chunks) {
        if ((cullBacks && facesAway(c, eye)) || outsideView(c.center, c.radius, modelView)) continue;
        // Runs of chunks next to each other go in one piece.
        if (!chunkOffsets_.empty() &&
            reinterpret_cast<std::uintptr_t>(chunkOffsets_.back()) / sizeof(std::uint32_t) + chunkCounts_.back() == c.firstIndex) {
            // Offsets are byte offsets into the index buffer: a run at index 0 with 300 indices
            // followed by a chunk at index 300 grows to 600; a skipped chunk in between starts a
            // new run.
            chunkCounts_.back() += static_cast<GLsizei>(c.indexCount);
            continue;
        }
        chunkCounts_.push_back(static_cast<GLsizei>(c.indexCount));
        chunkOffsets_.push_back(reinterpret_cast<const void*>(std::uintptr_t{c.firstIndex} * sizeof(std::uint32_t)));
    }
    if (!chunkCounts_.empty())
        glMultiDrawElements(GL_TRIANGLES, chunkCounts_.data(), GL_UNSIGNED_INT, chunkOffsets_.data(),
                            static_cast<GLsizei>(chunkCounts_.size()));
}

// Uploads the item's matrices, material and texture, changes the lights only when the scope
// changes, then draws.
void SceneDrawer::drawItem(const Item& item)
{
    const auto& at = program_.at();
    const Matrix4x4 modelView = view_ * item.model;
    Matrix4x4 inverse;
    if (!modelView.inverse(inverse)) return;   // flattened by a zero scale: nothing to see
    uploadMatrix(at.modelView, modelView);
    float normalMatrix[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) normalMatrix[r * 3 + c] = inverse(c, r);   // inverse transpose
    // normalMatrix is filled row by row, hence GL_TRUE.
    glUniformMatrix3fv(at.normalMatrix, 1, GL_TRUE, normalMatrix);

    VrmlNode* appearance = nodeField(*item.shape, "appearance");
    VrmlNode* material = appearance ? nodeField(*appearance, "material") : nullptr;
    const CompiledGeometry& g = *item.geometry;
    // Lines and points are not lit: they show their colour, or the material's emissive colour.
    const bool lit = material && settings_.lighting && g.primitive == GL_TRIANGLES;
    Vec3 diffuse{0.8f, 0.8f, 0.8f}, emissive{0, 0, 0}, specular{0, 0, 0};
    float ambientIntensity = 0.2f, shininess = 0.2f, transparency = 0;
    if (material) {
        diffuse = colorField(*material, "diffuseColor", diffuse);
        emissive = colorField(*material, "emissiveColor", emissive);
        specular = colorField(*material, "specularColor", specular);
        ambientIntensity = floatField(*material, "ambientIntensity", ambientIntensity);
        shininess = floatField(*material, "shininess", shininess);
        if (settings_.transparency) transparency = std::clamp(floatField(*material, "transparency", 0), 0.0f, 1.0f);
    }
    // Without lights the equation leaves the emissive colour: what lines and points show, and, with
    // the lighting switch off, the diffuse colour shapes show flat. Coloured lines and points show
    // their colours unlit.
    if (material && !lit && g.primitive == GL_TRIANGLES) emissive = diffuse;
    // This flag differs from lit: an unlit material shape still runs the shader's lighting with no
    // lights, leaving the emissive colour; coloured lines and points, and shapes without a
    // material, show vertex colours or white.
    glUniform1i(at.lit, material && !(g.primitive != GL_TRIANGLES && g.hasColors));
    glUniform1i(at.useVertexColor, g.hasColors);
    applyAppearanceTexture(settings_.textures ? appearance : nullptr, textures_, textureAt_);
    glUniform3fv(at.diffuse, 1, diffuse.data());
    glUniform3fv(at.emissive, 1, emissive.data());
    glUniform3fv(at.specular, 1, specular.data());
    glUniform1f(at.ambientIntensity, ambientIntensity);
    glUniform1f(at.shininess, shininess);
    glUniform1f(at.transparency, transparency);

    // Shapes of one scope share their lights: they are set again only when the scope changes.
    const std::size_t lightKey = lit ? item.lightSet : kNoLights;
    if (lightKey != uploadedLights_) {
        std::vector<LightState> lights;
        if (lit) {
            lights = everywhere_;
            const auto& scoped = lightSets_[item.lightSet];
            lights.insert(lights.end(), scoped.begin(), scoped.end());
        }
        uploadLights(program_, lights);
        uploadedLights_ = lightKey;
    }

    // Only solid triangle meshes have their back faces culled.
    if (g.solid && g.primitive == GL_TRIANGLES) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBindVertexArray(g.vertexArray);
    // Chunked meshes draw only their visible chunks; others draw whole, indexed when they have an
    // index buffer.
    if (!g.chunks.empty()) drawChunks(g, modelView, inverse);
    else if (g.indexBuffer) glDrawElements(g.primitive, g.vertexCount, GL_UNSIGNED_INT, nullptr);
    else glDrawArrays(g.primitive, 0, g.vertexCount);
    ++drawn_;
}

}  // namespace vrml::render
