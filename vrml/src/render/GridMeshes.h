// GridMeshes: ElevationGrid and Extrusion, both grids of quads split into triangles. Normals come
// from the faces, averaged over each corner's faces where the creaseAngle allows it; texture
// coordinates follow the standard's default mapping unless a TextureCoordinate is given.
#pragma once

#include "Mesh.h"

class VrmlNode;

namespace vrml::render {

Mesh elevationGridMesh(const VrmlNode& grid);
Mesh extrusionMesh(const VrmlNode& extrusion);

}  // namespace vrml::render
