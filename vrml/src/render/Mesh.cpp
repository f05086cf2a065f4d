/*
 * Cleans and merges the flat vertex arrays a Mesh holds. Whole primitives with any non-finite
 * value are removed in place, and indexVertices merges bit-identical vertices into a shared table
 * with one index per original vertex.
 */
#include "Mesh.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace vrml::render {

void Mesh::dropNonFinitePrimitives()
{
    const std::size_t primitiveFloats = verticesPerPrimitive() * kFloatsPerVertex;
    std::size_t kept = 0;
    // Compacts in place by moving kept primitives forward; a trailing run of floats too short for
    // a full primitive is never visited and is cut off by the resize.
    for (std::size_t t = 0; t + primitiveFloats <= vertices.size(); t += primitiveFloats) {
        bool finite = true;
        for (std::size_t i = t; i < t + primitiveFloats && finite; ++i) finite = std::isfinite(vertices[i]);
        if (!finite) continue;
        if (kept != t)
            for (std::size_t i = 0; i < primitiveFloats; ++i) vertices[kept + i] = vertices[t + i];
        kept += primitiveFloats;
    }
    vertices.resize(kept);
}

IndexedVertices indexVertices(const Mesh& mesh)
{
    constexpr std::size_t n = Mesh::kFloatsPerVertex;
    const std::size_t count = mesh.vertexCount();
    IndexedVertices out;
    out.indices.reserve(count);
    // Vertex numbers by content: hashed and compared bit for bit, so -0 and 0 stay apart (harmless).
    const float* base = mesh.vertices.data();
    auto hash = [base](std::uint32_t v) {
        // An FNV-1a hash over the raw bytes of one vertex's floats.
        std::uint64_t h = 1469598103934665603ULL;
        const auto* bytes = reinterpret_cast<const unsigned char*>(base + std::size_t{v} * n);
        for (std::size_t i = 0; i < n * sizeof(float); ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
        return static_cast<std::size_t>(h);
    };
    auto same = [base](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(base + std::size_t{a} * n, base + std::size_t{b} * n, n * sizeof(float)) == 0;
    };
    std::unordered_map<std::uint32_t, std::uint32_t, decltype(hash), decltype(same)> seen(count, hash, same);
    for (std::uint32_t v = 0; v < count; ++v) {
        // The key is the vertex number, but hashing and equality look at its contents, so a repeat
        // finds the first copy's output index. Vertices A B A give indices 0 1 0 and two stored
        // vertices.
        auto [it, fresh] = seen.try_emplace(v, static_cast<std::uint32_t>(out.vertices.size() / n));
        if (fresh) out.vertices.insert(out.vertices.end(), base + std::size_t{v} * n, base + std::size_t{v + 1} * n);
        out.indices.push_back(it->second);
    }
    return out;
}

}  // namespace vrml::render
