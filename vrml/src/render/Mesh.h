// Mesh: primitives ready for a vertex buffer, each vertex position, normal, colour and texture
// coordinate (11 floats).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vrml::render {

using Vec3 = std::array<float, 3>;
using Vec2 = std::array<float, 2>;

// What consecutive vertices make: three a triangle, two a line, one a point.
enum class Primitive { Triangles, Lines, Points };

struct Mesh {
    std::vector<float> vertices;    // x y z, nx ny nz, r g b, s t per vertex
    Primitive primitive = Primitive::Triangles;
    bool hasColors = false;          // the colours come from a Color node (else they are unused)
    bool solid = true;               // back faces may be culled

    static constexpr int kFloatsPerVertex = 11;
    std::size_t vertexCount() const { return vertices.size() / kFloatsPerVertex; }
    std::size_t verticesPerPrimitive() const
    {
        return primitive == Primitive::Triangles ? 3 : primitive == Primitive::Lines ? 2 : 1;
    }
    void addVertex(const Vec3& p, const Vec3& n, const Vec3& c = {1, 1, 1}, const Vec2& uv = {0, 0})
    {
        vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1], c[2], uv[0], uv[1]});
    }
    // Drops every primitive with a coordinate, normal, colour or texture coordinate that is not
    // finite, so that broken input draws what is left of it.
    void dropNonFinitePrimitives();
};

// A mesh's vertices each stored once, and the primitives as indices into them: smooth surfaces share
// most corners, and the renderer then shades each corner once.
struct IndexedVertices {
    std::vector<float> vertices;           // as in Mesh, each distinct vertex once
    std::vector<std::uint32_t> indices;    // one per vertex of the mesh, in order
};
IndexedVertices indexVertices(const Mesh& mesh);

}  // namespace vrml::render
