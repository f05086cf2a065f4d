// NodeDepth: how deep nodes may nest and how deep they do — one limit for reading a world, adding
// nodes to it and storing nodes into fields, so that whatever is built can be written and read back.
#pragma once

class VrmlNode;

namespace vrml {

// Levels of nodes within each other (in node fields and PROTO instance bodies); a top-level node
// is on level 1. A PROTO declaration counts as a level for its body.
constexpr int kMaxNodeDepth = 200;

// Levels from node down to the deepest node below it: 1 for a node that holds none. Follows node
// fields and PROTO instance bodies, not the files Inline nodes loaded (they are worlds of their own).
// Counting stops a little past kMaxNodeDepth, so the answer is exact up to the limit and "too deep"
// beyond it; the walk is a loop, any depth is safe.
int nodeHeight(const VrmlNode& node);

// The deepest level at which target lies below root (root's own children are on level 1), counting
// every path; 0 when target is root, -1 when it is not below root. Exact up to kMaxNodeDepth.
int depthBelow(const VrmlNode& root, const VrmlNode& target);

}  // namespace vrml
