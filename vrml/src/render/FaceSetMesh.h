// FaceSetMesh: the triangles of an IndexedFaceSet. Convex faces are fanned from their first vertex,
// others (convex FALSE) go through a polygon tessellator; colours and normals per vertex or per
// face, normals computed and smoothed across edges sharper than creaseAngle where none are given,
// texture coordinates from texCoord or spread over the bounding box. Indices out of range, faces of
// fewer than three vertices and faces of no area are skipped.
#pragma once

#include "Mesh.h"

class VrmlNode;

namespace vrml::render {

Mesh faceSetMesh(const VrmlNode& faceSet);

}  // namespace vrml::render
