/*
 * Caches one GPU-ready form of each geometry node, keyed by node address. get compares a stamp
 * from geometryStamp and rebuilds through meshOf and upload when it differs. A weak pointer per
 * entry detects freed nodes, for get and for dropExpired. upload fills or reuses the vertex array
 * and buffers and records the draw parameters and bounding sphere.
 */
#include "GeometryCache.h"

#include "FieldAccess.h"
#include "MeshBuilders.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vrml::render {

GeometryCache::~GeometryCache()
{
    for (auto& [key, entry] : entries_) release(entry.compiled);
}

void GeometryCache::release(CompiledGeometry& g)
{
    if (g.buffer) glDeleteBuffers(1, &g.buffer);
    if (g.indexBuffer) glDeleteBuffers(1, &g.indexBuffer);
    if (g.vertexArray) glDeleteVertexArrays(1, &g.vertexArray);
    // Zeroing the ids lets a later upload generate fresh objects.
    g = {};
}

void GeometryCache::upload(const Mesh& mesh, CompiledGeometry& g, std::size_t indexFrom)
{
    // Existing objects are reused on a rebuild, and only their contents are replaced.
    if (!g.vertexArray) glGenVertexArrays(1, &g.vertexArray);
    if (!g.buffer) glGenBuffers(1, &g.buffer);
    glBindVertexArray(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
    // Big meshes are mostly smooth surfaces whose corners repeat: index them when that saves.
    std::optional<IndexedVertices> indexed;
    if (mesh.vertexCount() >= indexFrom) {
        indexed = indexVertices(mesh);
        // Indexing is kept only when at most 2/3 of the vertices are unique. For example, of 3000
        // vertices, 2100 unique is over 2000, so the mesh is drawn unindexed.
        if (indexed->vertices.size() / Mesh::kFloatsPerVertex > mesh.vertexCount() * 2 / 3) indexed.reset();
    }
    const std::vector<float>& vertices = indexed ? indexed->vertices : mesh.vertices;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    g.chunks.clear();
    if (indexed && mesh.primitive == Primitive::Triangles && indexed->indices.size() / 3 > 2 * kTrianglesPerChunk)
        g.chunks = chunksOf(indexed->vertices, Mesh::kFloatsPerVertex, indexed->indices);
    if (indexed) {
        if (!g.indexBuffer) glGenBuffers(1, &g.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);   // recorded in the vertex array
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexed->indices.size() * sizeof(std::uint32_t)),
                     indexed->indices.data(), GL_STATIC_DRAW);
    }
    // A rebuilt mesh that is no longer indexed drops the old index buffer. The element binding is
    // cleared first while the vertex array is bound, since it records that binding.
    if (!indexed && g.indexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &g.indexBuffer);
        g.indexBuffer = 0;
    }
    constexpr GLsizei stride = Mesh::kFloatsPerVertex * sizeof(float);
    // position, normal, colour, texture coordinate
    constexpr GLint sizes[] = {3, 3, 3, 2};
    std::uintptr_t offset = 0;
    // Interleaved attributes at float offsets 0, 3, 6 and 9 of each vertex.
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
    // The sphere centre is the box centre, and its radius is half the box diagonal. For example, a
    // box from (0,0,0) to (2,2,1) gives r² = 1 + 1 + 0.25 and a radius of 1.5.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i + 3 <= mesh.vertices.size(); i += Mesh::kFloatsPerVertex)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], mesh.vertices[i + k]);
            high[k] = std::max(high[k], mesh.vertices[i + k]);
        }
    float r2 = 0;
    for (int k = 0; k < 3; ++k) {
        g.center[k] = mesh.vertices.empty() ? 0 : (low[k] + high[k]) / 2;
        r2 += mesh.vertices.empty() ? 0 : (high[k] - low[k]) * (high[k] - low[k]) / 4;
    }
    g.radius = std::sqrt(r2);
}

const CompiledGeometry* GeometryCache::get(VrmlNode& geometry)
{
    const std::uint64_t stamp = geometryStamp(geometry);
    auto it = entries_.find(&geometry);
    if (it != entries_.end()) {
        Entry& entry = it->second;
        // Same address but another node (the old one was freed): start over.
        if (entry.node.lock().get() != &geometry) entry.stamp = ~stamp;
        if (entry.stamp == stamp) return &entry.compiled;
    }
    std::optional<Mesh> mesh = meshOf(geometry);
    // No entry is made for node types meshOf does not handle.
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
            // erase returns the next iterator, so the loop does not advance twice.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vrml::render
