// PROTO bodies: the template nodes, their IS links to the interface and their internal routes.
#include "vrml/VrmlProtoDefinition.h"

#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"

VrmlProtoDefinition::VrmlProtoDefinition() = default;
VrmlProtoDefinition::~VrmlProtoDefinition() = default;

void VrmlProtoDefinition::addIsMapping(VrmlNodePtr bodyNode, std::string bodyFieldOrEvent, std::string protoInterfaceName) {
    // A null node is ignored. The interface name is not checked here: at instantiation, mappings
    // with unknown names are skipped.
    if (!bodyNode) return;
    isMappings_.push_back({std::move(bodyNode), std::move(bodyFieldOrEvent), std::move(protoInterfaceName)});
}

void VrmlProtoDefinition::addRoute(const VrmlNodePtr& fromNode, std::string fromEventOut, const VrmlNodePtr& toNode,
                                   std::string toEventIn) {
    if (!fromNode || !toNode) return;
    // The route is added live between the template nodes and also recorded in routes_. A null end
    // drops it entirely.
    fromNode->addRoute(fromEventOut, toNode, toEventIn);
    routes_.push_back({fromNode, std::move(fromEventOut), toNode, std::move(toEventIn)});
}
