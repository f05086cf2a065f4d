// Mesh: triangles ready for a vertex buffer, each vertex position, normal and colour (9 floats).
#pragma once

#include <array>
#include <vector>

namespace vrml::render {

using Vec3 = std::array<float, 3>;

struct Mesh {
    std::vector<float> vertices;    // x y z, nx ny nz, r g b per vertex, three vertices a triangle
    bool hasColors = false;          // the colours come from a Color node (else they are unused)
    bool solid = true;               // back faces may be culled

    static constexpr int kFloatsPerVertex = 9;
    std::size_t vertexCount() const { return vertices.size() / kFloatsPerVertex; }
    void addVertex(const Vec3& p, const Vec3& n, const Vec3& c = {1, 1, 1})
    {
        vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1], c[2]});
    }
    // Drops every triangle with a coordinate, normal or colour that is not finite, so that broken
    // input draws what is left of it.
    void dropNonFiniteTriangles();
};

}  // namespace vrml::render
