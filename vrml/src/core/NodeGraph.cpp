// Node-valued field helpers shared by nodes, cloning and host writes.
#include "NodeGraph.h"

#include "vrml/NodeDepth.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vrml::detail {

// Calls fn on each non-null node of an SFNode or MFNode value. Other field types are ignored.
void forEachNodeIn(const VrmlField& value, const std::function<void(const VrmlNodePtr&)>& fn) {
    if (value.fieldType() == VrmlField::SFNODE) {
        if (const VrmlNodePtr& n = static_cast<const VrmlSFNode&>(value).get()) fn(n);
    } else if (value.fieldType() == VrmlField::MFNODE) {
        // A copy: fn may change the field that holds these nodes.
        const std::vector<VrmlNodePtr> nodes = static_cast<const VrmlMFNode&>(value).get();
        for (const VrmlNodePtr& n : nodes)
            if (n) fn(n);
    }
}

// Like forEachNodeIn, but it iterates the field's own vector without copying it, so fn must not
// change that field.
void forEachNodeInPlace(const VrmlField& value, const std::function<void(const VrmlNodePtr&)>& fn) {
    if (value.fieldType() == VrmlField::SFNODE) {
        if (const VrmlNodePtr& n = static_cast<const VrmlSFNode&>(value).get()) fn(n);
    } else if (value.fieldType() == VrmlField::MFNODE) {
        for (const VrmlNodePtr& n : static_cast<const VrmlMFNode&>(value).get())
            if (n) fn(n);
    }
}

// Builds a new field of the same kind with each node passed through replace. In an MFNode, nodes
// that replace maps to null are dropped; in an SFNode, a null result stays an empty value. Fields
// that hold no nodes give nullptr.
std::unique_ptr<VrmlField> mapNodes(const VrmlField& value, const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace) {
    if (value.fieldType() == VrmlField::SFNODE) {
        const VrmlNodePtr& n = static_cast<const VrmlSFNode&>(value).get();
        return std::make_unique<VrmlSFNode>(n ? replace(n) : nullptr);
    }
    if (value.fieldType() == VrmlField::MFNODE) {
        std::vector<VrmlNodePtr> out;
        for (const VrmlNodePtr& n : static_cast<const VrmlMFNode&>(value).get())
            if (VrmlNodePtr r = n ? replace(n) : nullptr) out.push_back(std::move(r));
        return std::make_unique<VrmlMFNode>(std::move(out));
    }
    return nullptr;
}

// Records owner as the node holding this value. Fields that hold no nodes are left alone.
void adoptNodeValue(VrmlField& value, const VrmlNode* owner) {
    if (value.fieldType() == VrmlField::SFNODE)
        static_cast<VrmlSFNode&>(value).setOwner(owner);
    else if (value.fieldType() == VrmlField::MFNODE)
        static_cast<VrmlMFNode&>(value).setOwner(owner);
}

// Depth-first search with a visited set, so shared subtrees are walked once and a cycle cannot
// loop forever.
bool subtreeContains(const VrmlNode& root, const VrmlNode* target) {
    std::unordered_set<const VrmlNode*> seen;
    std::vector<const VrmlNode*> todo{&root};
    while (!todo.empty()) {
        const VrmlNode* n = todo.back();
        todo.pop_back();
        if (n == target) return true;
        if (!seen.insert(n).second) continue;
        n->forEachChild([&](const VrmlNodePtr& child) { todo.push_back(child.get()); });
    }
    return false;
}

// Gives the levels still allowed under holder: the limit minus the longest path from the scene
// root down to holder. With the holder three levels down, the result is the limit minus 3. A
// holder with no scene, or one not reached (-1 from depthBelow), counts as depth 0.
int levelsFreeBelow(const VrmlNode& holder) {
    const VrmlNodePtr root = holder.scene() ? holder.scene()->rootNode() : nullptr;
    const int depth = root ? std::max(0, vrml::depthBelow(*root, holder)) : 0;
    return vrml::kMaxNodeDepth - depth;
}

bool fitsBelow(const VrmlNode& node, int levelsFree) { return vrml::nodeHeight(node) <= levelsFree; }

// A value fits when none of its nodes contains holder (which would make a cycle) and each node's
// height is within the levels free below holder.
bool nodeValueFits(const VrmlField& value, const VrmlNode& holder) {
    bool fits = true;
    int levelsFree = -1;   // found when first needed: it walks the whole scene
    forEachNodeIn(value, [&](const VrmlNodePtr& n) {
        // Once one node fails, the remaining nodes are skipped.
        if (!fits) return;
        if (subtreeContains(*n, &holder)) {
            fits = false;
            return;
        }
        if (levelsFree < 0) levelsFree = std::max(0, levelsFreeBelow(holder));
        fits = fitsBelow(*n, levelsFree);
    });
    return fits;
}

}  // namespace vrml::detail
