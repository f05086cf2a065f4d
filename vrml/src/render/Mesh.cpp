#include "Mesh.h"

#include <cmath>

namespace vrml::render {

void Mesh::dropNonFiniteTriangles()
{
    constexpr std::size_t triangleFloats = 3 * kFloatsPerVertex;
    std::size_t kept = 0;
    for (std::size_t t = 0; t + triangleFloats <= vertices.size(); t += triangleFloats) {
        bool finite = true;
        for (std::size_t i = t; i < t + triangleFloats && finite; ++i) finite = std::isfinite(vertices[i]);
        if (!finite) continue;
        if (kept != t)
            for (std::size_t i = 0; i < triangleFloats; ++i) vertices[kept + i] = vertices[t + i];
        kept += triangleFloats;
    }
    vertices.resize(kept);
}

}  // namespace vrml::render
