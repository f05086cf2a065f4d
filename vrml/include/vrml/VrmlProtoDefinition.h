// VrmlProtoDefinition: the body of a PROTO — its root nodes, IS mappings and internal routes.
#pragma once

#include <memory>
#include <string>
#include <vector>

class VrmlNode;
class VrmlNamespace;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

// The PROTO's interface (names, access, types, defaults) is its VrmlNodeType; this class holds the
// rest. The body nodes are a template: they are never added to a scene; each instance
// (VrmlNodeProto) clones them with cloneTree, DEF/USE sharing preserved.
class VrmlProtoDefinition {
public:
    // `fieldName IS interfaceName` inside the body: bodyNode's field, exposedField, eventIn or
    // eventOut named bodyFieldOrEvent (as written, e.g. "set_translation") forwards to/from the
    // PROTO's interface entry interfaceName.
    struct IsMapping {
        VrmlNodePtr bodyNode;
        std::string bodyFieldOrEvent;
        std::string protoInterfaceName;
    };
    struct Route {
        VrmlNodePtr fromNode;
        std::string fromEventOut;
        VrmlNodePtr toNode;
        std::string toEventIn;
    };

    VrmlProtoDefinition();
    ~VrmlProtoDefinition();

    // The body's top-level nodes in file order; the first one is the instance's "primary" node
    // (the one that decides what kind of node an instance is for its parent).
    void addBodyRoot(VrmlNodePtr node) { roots_.push_back(std::move(node)); }
    const std::vector<VrmlNodePtr>& bodyRoots() const { return roots_; }

    void addIsMapping(VrmlNodePtr bodyNode, std::string bodyFieldOrEvent, std::string protoInterfaceName);
    const std::vector<IsMapping>& isMappings() const { return isMappings_; }

    // A ROUTE between two body nodes. Also added to fromNode itself (VrmlNode::addRoute), so the
    // body's nodes carry their routes like any others.
    void addRoute(const VrmlNodePtr& fromNode, std::string fromEventOut, const VrmlNodePtr& toNode, std::string toEventIn);
    const std::vector<Route>& routes() const { return routes_; }

    // The scope in which the body's DEF names live (set by the parser; may be null).
    void setScope(std::shared_ptr<VrmlNamespace> scope) { scope_ = std::move(scope); }
    VrmlNamespace* scope() const { return scope_.get(); }

    // Set while an instance copies this body: a body that (through other PROTOs) holds an instance
    // of its own PROTO would otherwise copy itself without end.
    bool isInstantiating() const { return instantiating_; }
    void setInstantiating(bool on) const { instantiating_ = on; }

private:
    std::vector<VrmlNodePtr> roots_;
    std::vector<IsMapping> isMappings_;
    std::vector<Route> routes_;
    std::shared_ptr<VrmlNamespace> scope_;
    mutable bool instantiating_ = false;
};
