#include "Mesh.h"

#include <cmath>

namespace vrml::render {

void Mesh::dropNonFinitePrimitives()
{
    const std::size_t primitiveFloats = verticesPerPrimitive() * kFloatsPerVertex;
    std::size_t kept = 0;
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

}  // namespace vrml::render
