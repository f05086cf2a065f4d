// Releasing node references without recursion: a node dropped by a field can own a chain of
// nodes of any length, and letting each destructor free the next would use one stack frame per level.
#pragma once

#include <memory>
#include <vector>

class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

namespace vrml::detail {

// Drops these references. Nodes whose last reference goes are destroyed in a loop: the nodes they
// hold are queued here instead of being freed inside their holder's destructor.
void releaseNodes(std::vector<VrmlNodePtr>& nodes);
void releaseNode(VrmlNodePtr& node);

}  // namespace vrml::detail
