// VrmlNamespace: the named nodes (DEF) and node types (built-in and PROTO) visible in one file.
#pragma once

#include "VrmlNodeType.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

class VrmlNamespace {
public:
    // Node types: the file's PROTOs and EXTERNPROTOs first, then built-ins.
    void addNodeType(VrmlNodeTypePtr type);
    VrmlNodeTypePtr findType(std::string_view name) const;
    // The type a name stands for where several scopes are open (outermost first, as PROTO bodies
    // nest): the latest declaration in the innermost scope that declares it, else the built-in.
    static VrmlNodeTypePtr findType(std::span<const VrmlNamespace* const> openScopes, std::string_view name);
    const std::vector<VrmlNodeTypePtr>& protoTypes() const { return protos_; }  // declaration order

    // Named nodes: a later DEF of the same name replaces the earlier one in lookups.
    void addNodeName(const VrmlNodePtr& node);
    void removeNodeName(const VrmlNode& node);
    VrmlNodePtr findNode(std::string_view name) const;
    // Named nodes in definition order (each name once, the node it currently names).
    std::vector<VrmlNodePtr> nodes() const;

private:
    std::vector<VrmlNodeTypePtr> protos_;
    std::unordered_map<std::string, std::weak_ptr<VrmlNode>> byName_;
    std::vector<std::string> order_;
};
