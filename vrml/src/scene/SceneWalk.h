// Visiting every node of a scene graph once, in file order: field values, the bodies of PROTO
// instances and (optionally) the nodes Inline nodes loaded.
#pragma once

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeProto.h"

#include <unordered_set>
#include <vector>

namespace vrml::detail {

template <typename Visit>
void forEachSceneNode(VrmlNode& root, Visit&& visit, bool intoInlines = true)
{
    std::unordered_set<const VrmlNode*> seen;
    std::vector<VrmlNode*> stack{&root};
    std::vector<VrmlNode*> children;
    while (!stack.empty()) {
        VrmlNode* node = stack.back();
        stack.pop_back();
        if (!seen.insert(node).second) continue;
        visit(*node);
        children.clear();
        if (intoInlines || !node->toInline())
            node->forEachChild([&](const VrmlNodePtr& child) { if (child) children.push_back(child.get()); });
        if (VrmlNodeProto* proto = node->toProto())
            for (const auto& body : proto->bodyRoots())
                if (body) children.push_back(body.get());
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

}  // namespace vrml::detail
