// PrimitiveMeshes: the triangles of Box, Sphere, Cone and Cylinder, centred at the origin, with the
// texture coordinates by which VRML97 lays an image on each.
#pragma once

#include "Mesh.h"

namespace vrml::render {

Mesh boxMesh(const Vec3& size);
Mesh sphereMesh(float radius);
Mesh coneMesh(float bottomRadius, float height, bool side, bool bottom);
Mesh cylinderMesh(float radius, float height, bool side, bool top, bool bottom);

}  // namespace vrml::render
