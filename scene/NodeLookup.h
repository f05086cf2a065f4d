// Finding a named node of a World, from host arguments or from a name.
#pragma once

#include "state/ModuleState.h"
#include "qlx.h"

#include <memory>
#include <string_view>

class VrmlNode;

namespace tarnview {

// The node the World's namespace knows by name; nullptr when it has none or the World has no
// namespace yet (it was never opened).
std::shared_ptr<VrmlNode> findNamedNode(World& world, std::string_view name);

struct NamedNode {
    World& world;
    std::shared_ptr<VrmlNode> node;
};

// The node lookup of the field queries and watches: the world argument must be a double array
// ("VR:invalidinarg" "World identifier must be a number."), the name text ("VR:invalidinarg"
// "Node name must be a string."); an unknown World and an unknown node alike raise
// "VR:invalidnode" "Invalid node.".
NamedNode lookupNamedNode(const WorldRegistry& worlds, const qaArray* worldArgument, const qaArray* nameArgument);

}  // namespace tarnview
