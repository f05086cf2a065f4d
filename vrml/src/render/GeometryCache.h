// GeometryCache: each geometry node's triangles compiled once into a vertex buffer and rebuilt only
// when the node, or a node it takes its data from (Coordinate, Color, Normal, TextureCoordinate,
// FontStyle), changed revision.
#pragma once

#include "Mesh.h"
#include "MeshChunks.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class VrmlNode;

namespace vrml::render {

struct CompiledGeometry {
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLuint indexBuffer = 0;        // drawn by index when there is one
    GLsizei vertexCount = 0;       // vertices to draw (indices, when indexed)
    GLenum primitive = GL_TRIANGLES;
    bool hasColors = false;
    bool solid = true;
    float center[3] = {0, 0, 0};   // a sphere around every vertex, in the node's coordinates
    float radius = 0;
    std::vector<MeshChunk> chunks;   // big indexed triangle meshes: drawn chunk by chunk
};

class GeometryCache {
public:
    GeometryCache() = default;
    ~GeometryCache();   // releases the buffers: the context they were made in must be current
    GeometryCache(const GeometryCache&) = delete;
    GeometryCache& operator=(const GeometryCache&) = delete;

    // The compiled form of a geometry node (Box, Sphere, Cone, Cylinder, IndexedFaceSet, Text), built or
    // rebuilt as needed; nullptr for a node type that is not drawn.
    const CompiledGeometry* get(VrmlNode& geometry);
    // Frees the buffers of nodes that are gone.
    void dropExpired();

    // How often a mesh was built (tests see through it that unchanged nodes are not rebuilt).
    std::size_t builds() const { return builds_; }

    // Fills g's buffers from mesh (making them when needed) / frees them. Meshes of indexFrom
    // vertices or more are drawn by index when their vertices repeat enough.
    static constexpr std::size_t kIndexFrom = 3000;
    static void upload(const Mesh& mesh, CompiledGeometry& g, std::size_t indexFrom = kIndexFrom);
    static void release(CompiledGeometry& g);

private:
    struct Entry {
        std::weak_ptr<VrmlNode> node;
        std::uint64_t stamp = 0;
        CompiledGeometry compiled;
    };
    std::unordered_map<const VrmlNode*, Entry> entries_;
    std::size_t builds_ = 0;
};

}  // namespace vrml::render
