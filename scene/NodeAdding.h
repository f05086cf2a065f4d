// Adding a new node of a given type under a parent node of a World, as AddNode does.
#pragma once

#include <string>

namespace tarnview {

class World;
class RemoteViewers;

// An empty parentNode means the World's root node and its children field. Checks, in this order:
// the parent node ("VR:nosuchnode"), its field ("VR:nosuchfield"), that the field holds nodes
// ("VR:invalidfield"), the node type ("VR:invalidnode" "Unknown node type.") and that the name is
// free ("VR:invalidnode" "Node already exists."); a failed check leaves the World unchanged. A
// World that was never opened has no namespace: "VR:worldnotopen".
void addNode(World& world, const std::string& parentNode, const std::string& parentField, const std::string& nodeName,
             const std::string& nodeType, RemoteViewers* remote);

}  // namespace tarnview
