// MeshChunks: a big triangle mesh cut into runs of neighbouring triangles, each with a sphere
// around it and a cone around its faces' normals, so that runs outside the view, or turned wholly
// away from the eye on a solid mesh, are not drawn at all.
#pragma once

#include "Mesh.h"

#include <cstdint>
#include <vector>

namespace vrml::render {

struct MeshChunk {
    std::uint32_t firstIndex = 0, indexCount = 0;   // into the mesh's triangle corners
    float center[3] = {0, 0, 0};
    float radius = 0;
    float axis[3] = {0, 0, 1};   // the faces' mean normal
    float sinSpread = 1, cosSpread = 0;   // of the widest angle of a face normal from the axis
    bool backCullable = false;   // every face normal within 90° of the axis
};

// Triangles in a chunk: a few thousand keeps the per-chunk cost small against what a skip saves.
constexpr std::uint32_t kTrianglesPerChunk = 512;

// The chunks of a triangle mesh whose corners are given as positions (x y z each, indexed by
// indices, three a triangle). The triangles are first put in an order that keeps neighbours in
// space together (by their centres along a space-filling curve), so indices is reordered.
std::vector<MeshChunk> chunksOf(const std::vector<float>& vertices, std::size_t floatsPerVertex,
                                std::vector<std::uint32_t>& indices);

// The whole chunk faces away from an eye at eye (the chunk's own coordinates): every triangle in
// it is back-facing, whatever triangle and whatever point of the chunk.
bool facesAway(const MeshChunk& chunk, const float eye[3]);

}  // namespace vrml::render
