// ScenePaths: where a node lies in its scene. A node USE'd in several places lies on several paths
// from the root, and it is drawn, sensed and placed on each of them.
#pragma once

#include "Matrix4x4.h"

#include <cstddef>
#include <vector>

class VrmlNode;

namespace vrml {

// The nodes from a root down to a node, both included.
using NodePath = std::vector<VrmlNode*>;

// Paths that are listed at most (a node shared at every level of a deep tree lies on very many).
constexpr std::size_t kMaxNodePaths = 256;

// Every path from root down to target in file order (through node fields, PROTO instance bodies and
// the nodes Inlines loaded), at most maxPaths of them; none when target is not below root.
std::vector<NodePath> pathsTo(const VrmlNode& root, const VrmlNode& target, std::size_t maxPaths = kMaxNodePaths);

// The nodes directly above target on those paths (each once, in file order).
std::vector<VrmlNode*> parentsOf(const VrmlNode& root, const VrmlNode& target);

// The product of the Transform matrices along a path, outermost first: what takes the coordinates
// of the path's last node (its children's, when it is a Transform) to the root's.
Matrix4x4 transformAlong(const NodePath& path);

// transformAlong for every path from node's scene root to node, in file order; one identity for a
// node outside any scene or not below its root.
std::vector<Matrix4x4> accumulatedTransforms(const VrmlNode& node);
// The first of them: where a node used once lies.
Matrix4x4 accumulatedTransform(const VrmlNode& node);

}  // namespace vrml
