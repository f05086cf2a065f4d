// Named node lookup.
#include "scene/NodeLookup.h"

#include "scene/HostText.h"
#include "scene/WorldLookup.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlScene.h"

namespace tarnview {

std::shared_ptr<VrmlNode> findNamedNode(World& world, std::string_view name) {
    const VrmlNamespace* names = world.scene().scope();
    // A null namespace means the World was never opened, reported as no node rather than an error.
    return names == nullptr ? nullptr : names->findNode(name);
}

NamedNode lookupNamedNode(const WorldRegistry& worlds, const qaArray* worldArgument, const qaArray* nameArgument) {
    // Both argument kinds are checked before any lookup, so a bad argument is named even when the
    // World is unknown.
    if (!qaIsDouble(worldArgument)) qlxErrMsgIdAndTxt("VR:invalidinarg", "World identifier must be a number.");
    if (!qaIsChar(nameArgument)) qlxErrMsgIdAndTxt("VR:invalidinarg", "Node name must be a string.");
    World* world = worlds.find(identifierFrom(worldArgument));
    if (world != nullptr) {
        if (auto node = findNamedNode(*world, HostText(nameArgument).view())) return {*world, std::move(node)};
    }
    // Reached for both an unknown World and an unknown node.
    qlxErrMsgIdAndTxt("VR:invalidnode", "Invalid node.");
}

}  // namespace tarnview
