/*
 * Draws Box, Sphere, Cone and Cylinder geometry by instancing. unitOf turns a node into a unit
 * key, a per-axis scale and a bounding radius. add appends one instance's 32 floats to a batch
 * keyed by unit key and light set. draw uploads each non-empty batch and issues one instanced draw
 * call for it, after the caller's callback has set that light set's lights. A unit mesh and its
 * instance buffer are built on first draw and kept until destruction, while clear only empties the
 * batches between frames.
 */
#include "InstancedPrimitives.h"

#include "FieldAccess.h"
#include "PrimitiveMeshes.h"

#include <cmath>
#include <string>

namespace vrml::render {
namespace {

// The low 8 bits of a unit key; the bits above them hold the part flags.
enum Kind : std::uint32_t { BoxKind = 1, SphereKind = 2, ConeKind = 3, CylinderKind = 4 };

// The unit meshes: a box from -1 to 1, a sphere of radius 1, a cone and a cylinder of radius 1 from
// y -1 to 1, with the parts the key's bits keep.
Mesh unitMesh(std::uint32_t key)
{
    // Part bits as unitOf packs them: for Cone, 1 is side and 2 is bottom; for Cylinder, 1 is
    // side, 2 is top and 4 is bottom.
    const std::uint32_t parts = key >> 8;
    switch (key & 0xff) {
    case BoxKind: return boxMesh({2, 2, 2});
    case SphereKind: return sphereMesh(1);
    case ConeKind: return coneMesh(1, 2, parts & 1, parts & 2);
    // Any key outside kinds 1 to 3 makes a cylinder.
    default: return cylinderMesh(1, 2, parts & 1, parts & 2, parts & 4);
    }
}

}  // namespace

std::optional<InstancedPrimitives::Unit> InstancedPrimitives::unitOf(const VrmlNode& g)
{
    const std::string& type = g.nodeType().getName();
    if (type == "Box") {
        const Vec3 size = vec3Field(g, "size", {2, 2, 2});
        // The unit box spans -1 to 1, so size (4, 2, 6) becomes scale (2, 1, 3); √3 is the
        // distance from the origin to a corner.
        return Unit{BoxKind, {size[0] / 2, size[1] / 2, size[2] / 2}, std::sqrt(3.0f)};
    }
    if (type == "Sphere") {
        const float r = floatField(g, "radius", 1);
        return Unit{SphereKind, {r, r, r}, 1.0f};
    }
    if (type == "Cone") {
        const float r = floatField(g, "bottomRadius", 1), h = floatField(g, "height", 2);
        const std::uint32_t parts = (boolField(g, "side", true) ? 1u : 0u) | (boolField(g, "bottom", true) ? 2u : 0u);
        // The unit cone is 2 high, so height h scales by h/2; √2 is the distance from the origin
        // to a point on the rim at y = ±1.
        return Unit{ConeKind | parts << 8, {r, h / 2, r}, std::sqrt(2.0f)};
    }
    if (type == "Cylinder") {
        const float r = floatField(g, "radius", 1), h = floatField(g, "height", 2);
        const std::uint32_t parts = (boolField(g, "side", true) ? 1u : 0u) | (boolField(g, "top", true) ? 2u : 0u) |
                                    (boolField(g, "bottom", true) ? 4u : 0u);
        return Unit{CylinderKind | parts << 8, {r, h / 2, r}, std::sqrt(2.0f)};
    }
    return std::nullopt;
}

InstancedPrimitives::~InstancedPrimitives()
{
    for (auto& [key, unit] : units_) {
        // The context these buffers were made in must be current here.
        if (unit.instanceBuffer) glDeleteBuffers(1, &unit.instanceBuffer);
        GeometryCache::release(unit.mesh);
    }
}

void InstancedPrimitives::clear()
{
    for (auto& [key, batch] : batches_) batch.data.clear();   // keeps the memory for the next frame
    count_ = 0;
}

void InstancedPrimitives::add(const Unit& unit, const Matrix4x4& model, const MaterialValues& m, std::size_t lightSet)
{
    // Folds the node's sizes into the placement, so the unit mesh needs no scaling of its own.
    Matrix4x4 scale;
    scale.setToScale(unit.scale.data());
    const Matrix4x4 placed = model * scale;
    Matrix4x4 inverse;
    // A zero scale, such as a sphere of radius 0, makes the matrix singular; the instance is
    // dropped and not counted.
    if (!placed.inverse(inverse)) return;   // flattened: nothing to see
    // The batch is created the first time its key and light set are used.
    std::vector<float>& d = batches_[{unit.key, lightSet}].data;
    // The top three rows of the model matrix, 12 floats; then 9 normal-matrix floats and 11
    // material floats, which adds up to kFloatsPerInstance = 32.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) d.push_back(placed(r, c));
    // Element (c, r) of the inverse is element (r, c) of its transpose, the upper 3 × 3 part that
    // normals are transformed by.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) d.push_back(inverse(c, r));   // inverse transpose, row r
    d.insert(d.end(), m.diffuse.begin(), m.diffuse.end());
    d.insert(d.end(), m.emissive.begin(), m.emissive.end());
    d.insert(d.end(), m.specular.begin(), m.specular.end());
    d.push_back(m.ambientIntensity);
    d.push_back(m.shininess);
    ++count_;
}

InstancedPrimitives::UnitBuffers& InstancedPrimitives::buffersFor(std::uint32_t key)
{
    // fresh is true only the first time a key is seen; later calls return the buffers already
    // built.
    auto [it, fresh] = units_.try_emplace(key);
    UnitBuffers& u = it->second;
    if (!fresh) return u;
    Mesh mesh = unitMesh(key);
    GeometryCache::upload(mesh, u.mesh, 0);   // drawn many times over: every shared corner counts
    glGenBuffers(1, &u.instanceBuffer);
    // The instance attribute layout is recorded in the mesh's vertex array, so binding that array
    // alone is enough in draw.
    glBindVertexArray(u.mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, u.instanceBuffer);
    // Attributes 4..13: model rows (3 × vec4), normal rows (3 × vec3), diffuse, emissive, specular,
    // ambientIntensity and shininess — 32 floats an instance.
    constexpr GLsizei stride = kFloatsPerInstance * sizeof(float);
    // Three model rows of 4 floats, three normal rows of 3, diffuse, emissive and specular of 3
    // each, and one vec2 holding ambientIntensity and shininess: 32 in total.
    const GLint sizes[] = {4, 4, 4, 3, 3, 3, 3, 3, 3, 2};
    std::uintptr_t offset = 0;
    for (GLuint i = 0; i < 10; ++i) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribPointer(4 + i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        // Divisor 1 advances these attributes once per instance, not once per vertex.
        glVertexAttribDivisor(4 + i, 1);
        offset += static_cast<std::uintptr_t>(sizes[i]) * sizeof(float);
    }
    glBindVertexArray(0);
    return u;
}

void InstancedPrimitives::draw(const ShaderProgram& program, const std::function<void(std::size_t)>& setLights)
{
    (void)program;
    glEnable(GL_CULL_FACE);   // every primitive is solid
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (auto& [key, batch] : batches_) {
        // Batches stay in the map after clear with no data; these are skipped.
        if (batch.data.empty()) continue;
        // On first use this builds GL objects, so the context must be current.
        UnitBuffers& u = buffersFor(key.first);
        if (u.mesh.vertexCount == 0) continue;
        setLights(key.second);
        glBindBuffer(GL_ARRAY_BUFFER, u.instanceBuffer);
        // The whole batch is uploaded again on every draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.data.size() * sizeof(float)), batch.data.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(u.mesh.vertexArray);
        // Every instance is exactly 32 floats, so the float count divided by 32 gives the instance
        // count.
        const auto instances = static_cast<GLsizei>(batch.data.size() / kFloatsPerInstance);
        // Whether an index buffer exists depends on how the mesh was uploaded, so both paths are
        // kept.
        if (u.mesh.indexBuffer)
            glDrawElementsInstanced(GL_TRIANGLES, u.mesh.vertexCount, GL_UNSIGNED_INT, nullptr, instances);
        else
            glDrawArraysInstanced(GL_TRIANGLES, 0, u.mesh.vertexCount, instances);
    }
    glBindVertexArray(0);
}

}  // namespace vrml::render
