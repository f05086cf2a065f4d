// MeshBuilders: which geometry node types are drawn as triangles, and how each one's are made —
// one row per node type.
#pragma once

#include "Mesh.h"

#include <cstdint>
#include <optional>

class VrmlNode;

namespace vrml::render {

// The triangles of a geometry node (non-finite ones dropped); nothing for a type not drawn here.
std::optional<Mesh> meshOf(const VrmlNode& geometry);

// Changes whenever the geometry or one of the nodes it reads from changes (or is replaced): a mesh
// made at one stamp stays right as long as the stamp stays.
std::uint64_t geometryStamp(const VrmlNode& geometry);

}  // namespace vrml::render
