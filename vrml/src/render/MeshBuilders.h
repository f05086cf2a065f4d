// MeshBuilders: which geometry node types are drawn as triangles, and how each one's are made —
// one row per node type.
#pragma once

#include "Mesh.h"

#include <optional>

class VrmlNode;

namespace vrml::render {

// The triangles of a geometry node (non-finite ones dropped); nothing for a type not drawn here.
std::optional<Mesh> meshOf(const VrmlNode& geometry);

}  // namespace vrml::render
