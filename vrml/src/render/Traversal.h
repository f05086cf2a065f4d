// Traversal: what the walks over a scene (drawing, picking, sensing) agree on — which children a
// grouping node shows now and the coordinate system it sets up for them.
#pragma once

#include "vrml/Camera.h"
#include "vrml/Matrix4x4.h"

#include <cstddef>
#include <vector>

class VrmlNode;

namespace vrml::render {

// Deeper trees than this are not walked below that depth: the walks recurse, and the stack is finite.
constexpr int kMaxDepth = 2000;
// Nodes visited in one walk at most: a node shared at every level of a deep tree lies on
// exponentially many paths, and a walk has to end.
constexpr std::size_t kMaxVisits = 2'000'000;

// The children a grouping node shows (PROTO instances by their first body node): all of a Group,
// Transform, Anchor, Billboard or Collision, the chosen one of a Switch, the level of a LOD that
// suits the eye's distance, an Inline's loaded nodes. eye is the viewer's position in world
// coordinates and model the node's coordinate system.
std::vector<VrmlNode*> shownChildren(VrmlNode& node, const Matrix4x4& model, const vrml::Vec3d& eye);

// The coordinate system node sets up for its children, from model: a Transform's matrix, a
// Billboard turned to face the eye; model itself for other nodes.
Matrix4x4 childSpace(VrmlNode& node, const Matrix4x4& model, const vrml::Vec3d& eye);

// A point of world space in model's coordinates (the origin when model is singular).
vrml::Vec3d toLocal(const Matrix4x4& model, const vrml::Vec3d& world);

}  // namespace vrml::render
