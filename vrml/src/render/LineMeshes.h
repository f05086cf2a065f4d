// LineMeshes: IndexedLineSet as line segments and PointSet as points, with their colours per
// vertex or per polyline. Indices out of range end a polyline there; they never read outside.
#pragma once

#include "Mesh.h"

class VrmlNode;

namespace vrml::render {

Mesh lineSetMesh(const VrmlNode& lineSet);
Mesh pointSetMesh(const VrmlNode& pointSet);

}  // namespace vrml::render
