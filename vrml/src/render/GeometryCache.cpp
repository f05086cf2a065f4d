#include "GeometryCache.h"

#include "FieldAccess.h"
#include "MeshBuilders.h"

namespace vrml::render {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Changes whenever the geometry or one of the nodes it reads from changes (or is replaced).
std::uint64_t stampOf(const VrmlNode& geometry)
{
    std::uint64_t h = mix(0, geometry.revision());
    for (const char* field : {"coord", "color", "normal", "texCoord", "fontStyle"}) {
        const VrmlNode* part = nodeField(geometry, field);
        h = mix(h, reinterpret_cast<std::uintptr_t>(part));
        h = mix(h, part ? part->revision() : 0);
    }
    return h;
}

}  // namespace

GeometryCache::~GeometryCache()
{
    for (auto& [key, entry] : entries_) release(entry.compiled);
}

void GeometryCache::release(CompiledGeometry& g)
{
    if (g.buffer) glDeleteBuffers(1, &g.buffer);
    if (g.vertexArray) glDeleteVertexArrays(1, &g.vertexArray);
    g = {};
}

void GeometryCache::upload(const Mesh& mesh, CompiledGeometry& g)
{
    if (!g.vertexArray) glGenVertexArrays(1, &g.vertexArray);
    if (!g.buffer) glGenBuffers(1, &g.buffer);
    glBindVertexArray(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = Mesh::kFloatsPerVertex * sizeof(float);
    // position, normal, colour, texture coordinate
    constexpr GLint sizes[] = {3, 3, 3, 2};
    std::uintptr_t offset = 0;
    for (GLuint attribute = 0; attribute < 4; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, sizes[attribute], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        offset += static_cast<std::uintptr_t>(sizes[attribute]) * sizeof(float);
    }
    glBindVertexArray(0);
    g.vertexCount = static_cast<GLsizei>(mesh.vertexCount());
    g.primitive = mesh.primitive == Primitive::Lines    ? GL_LINES
                  : mesh.primitive == Primitive::Points ? GL_POINTS
                                                        : GL_TRIANGLES;
    g.hasColors = mesh.hasColors;
    g.solid = mesh.solid;
}

const CompiledGeometry* GeometryCache::get(VrmlNode& geometry)
{
    const std::uint64_t stamp = stampOf(geometry);
    auto it = entries_.find(&geometry);
    if (it != entries_.end()) {
        Entry& entry = it->second;
        // Same address but another node (the old one was freed): start over.
        if (entry.node.lock().get() != &geometry) entry.stamp = ~stamp;
        if (entry.stamp == stamp) return &entry.compiled;
    }
    std::optional<Mesh> mesh = meshOf(geometry);
    if (!mesh) return nullptr;
    ++builds_;
    Entry& entry = entries_[&geometry];
    entry.node = geometry.weak_from_this();
    entry.stamp = stamp;
    upload(*mesh, entry.compiled);
    return &entry.compiled;
}

void GeometryCache::dropExpired()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.node.expired()) {
            release(it->second.compiled);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vrml::render
