// Paths from a root to a node: a depth-first walk with an explicit stack, which skips subtrees
// already known not to hold the node, so shared subtrees are searched once.
#include "vrml/ScenePaths.h"

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/VrmlNodeTransform.h"
#include "vrml/VrmlScene.h"
#include "vrml/VrmlNodeGroup.h"

#include <algorithm>
#include <unordered_set>

namespace vrml {

namespace {

// Children as forEachChild gives them, then a PROTO instance's body roots, so walks pass through a
// PROTO into its body; null body roots are skipped.
std::vector<VrmlNode*> childrenOf(const VrmlNode& node) {
    std::vector<VrmlNode*> children;
    node.forEachChild([&](const VrmlNodePtr& child) { children.push_back(child.get()); });
    if (const VrmlNodeProto* proto = node.toProto())
        for (const VrmlNodePtr& body : proto->bodyRoots())
            if (body) children.push_back(body.get());
    return children;
}

}  // namespace

// Up to maxPaths paths, each from root to target inclusive, in depth-first order; root as target
// gives the one-node path, and maxPaths 0 gives none.
std::vector<NodePath> pathsTo(const VrmlNode& root, const VrmlNode& target, std::size_t maxPaths) {
    std::vector<NodePath> paths;
    if (maxPaths == 0) return paths;
    if (&root == &target) {
        paths.push_back({const_cast<VrmlNode*>(&root)});
        return paths;
    }
    struct Frame {
        VrmlNode* node;
        std::vector<VrmlNode*> children;
        std::size_t next = 0;
        bool holdsTarget = false;
    };
    // Nodes whose whole subtree was walked without meeting target; a shared node is entered again
    // only if it held target, so each path through it is still found.
    std::unordered_set<const VrmlNode*> withoutTarget;
    std::vector<Frame> stack;
    stack.push_back({const_cast<VrmlNode*>(&root), childrenOf(root)});
    while (!stack.empty() && paths.size() < maxPaths) {
        Frame& top = stack.back();
        // All children done: a node that led to target marks its parent too, which keeps the
        // parent out of withoutTarget.
        if (top.next == top.children.size()) {
            const bool held = top.holdsTarget;
            if (!held) withoutTarget.insert(top.node);
            stack.pop_back();
            if (held && !stack.empty()) stack.back().holdsTarget = true;
            continue;
        }
        VrmlNode* child = top.children[top.next++];
        // Target is not descended into; the path is the node of each frame plus target, for
        // example root, a Transform, a Group, target.
        if (child == &target) {
            top.holdsTarget = true;
            NodePath path;
            path.reserve(stack.size() + 1);
            for (const Frame& f : stack) path.push_back(f.node);
            path.push_back(child);
            paths.push_back(std::move(path));
            continue;
        }
        if (withoutTarget.count(child)) continue;
        stack.push_back({child, childrenOf(*child)});
    }
    return paths;
}

// Each distinct next-to-last node of the paths, in the order found; the one-node path has no
// parent.
std::vector<VrmlNode*> parentsOf(const VrmlNode& root, const VrmlNode& target) {
    std::vector<VrmlNode*> parents;
    for (const NodePath& path : pathsTo(root, target)) {
        if (path.size() < 2) continue;
        VrmlNode* parent = path[path.size() - 2];
        if (std::find(parents.begin(), parents.end(), parent) == parents.end()) parents.push_back(parent);
    }
    return parents;
}

// Multiplies the Transform matrices of the path onto the right in order, the root's first; other
// nodes add nothing.
Matrix4x4 transformAlong(const NodePath& path) {
    Matrix4x4 m;
    for (VrmlNode* node : path)
        if (const VrmlNodeTransform* t = node->toTransform()) m = m * t->transform();
    return m;
}

// One matrix per path from the scene's root; a node outside any scene, or not reached from the
// root, gets only its own transform.
std::vector<Matrix4x4> accumulatedTransforms(const VrmlNode& node) {
    std::vector<Matrix4x4> out;
    if (VrmlScene* scene = node.scene(); scene && scene->getRoot())
        for (const NodePath& path : pathsTo(*scene->getRoot(), node)) out.push_back(transformAlong(path));
    if (out.empty()) out.push_back(transformAlong({const_cast<VrmlNode*>(&node)}));
    return out;
}

// Only the first path found counts when a node is shared.
Matrix4x4 accumulatedTransform(const VrmlNode& node) {
    if (VrmlScene* scene = node.scene(); scene && scene->getRoot())
        if (std::vector<NodePath> paths = pathsTo(*scene->getRoot(), node, 1); !paths.empty())
            return transformAlong(paths.front());
    return transformAlong({const_cast<VrmlNode*>(&node)});
}

}  // namespace vrml
