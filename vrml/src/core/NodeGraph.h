// Helpers over the nodes held in SFNode/MFNode values: visiting, mapping, ownership, cycle checks.
#pragma once

#include "vrml/VrmlField.h"

#include <functional>
#include <memory>

class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

namespace vrml::detail {

// Calls fn for each non-null node of an SFNode/MFNode value; nothing for other values. fn may
// change the field (it visits a copy of the node list).
void forEachNodeIn(const VrmlField& value, const std::function<void(const VrmlNodePtr&)>& fn);
// The same without the copy, for visits that change no node field.
void forEachNodeInPlace(const VrmlField& value, const std::function<void(const VrmlNodePtr&)>& fn);
// A copy of an SFNode/MFNode value with every node n replaced by replace(n) (null results are
// dropped from MFNode values); nullptr for other values.
std::unique_ptr<VrmlField> mapNodes(const VrmlField& value, const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace);
// Tells an SFNode/MFNode value which node holds it (its names resolve in that node's scene).
void adoptNodeValue(VrmlField& value, const VrmlNode* owner);
// False when a node in value is holder itself or has holder below it (storing would make a cycle),
// or when storing it would nest nodes deeper than vrml::kMaxNodeDepth.
bool nodeValueFits(const VrmlField& value, const VrmlNode& holder);
// How many levels of nodes may still go below holder: vrml::kMaxNodeDepth less holder's deepest
// level in its scene (a node outside any scene counts as top-level).
int levelsFreeBelow(const VrmlNode& holder);
// True when node can be stored into a field of holder without nesting anything too deep.
bool fitsBelow(const VrmlNode& node, int levelsFree);
// True when target is root or lies below it.
bool subtreeContains(const VrmlNode& root, const VrmlNode* target);

}  // namespace vrml::detail
