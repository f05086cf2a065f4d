// FaceSetMesh: the triangles of an IndexedFaceSet. Faces are fanned from their first vertex (convex
// faces draw right; concave ones await a tessellator); colours and normals per vertex or per face,
// computed face normals where none are given. Indices out of range, faces of fewer than three
// vertices and faces of no area are skipped.
#pragma once

#include "Mesh.h"

class VrmlNode;

namespace vrml::render {

Mesh faceSetMesh(const VrmlNode& faceSet);

}  // namespace vrml::render
