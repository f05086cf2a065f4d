// VrmlNamespace: the named nodes (DEF) and node types (built-in and PROTO) visible in one file.
#pragma once

#include "VrmlNodeType.h"

#include <deque>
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
    // Gives the name's place in the table, for noteHeight.
    std::size_t addNodeName(const VrmlNodePtr& node);
    void removeNodeName(const VrmlNode& node);
    VrmlNodePtr findNode(std::string_view name) const;
    // The height (levels of nodes, itself included) noted for the node a name stands for, so that
    // the reader can check the depth a USE brings without walking the node; 0 when none was noted.
    void noteHeight(std::size_t place, const VrmlNode& node, int height);
    int notedHeight(std::string_view name) const;
    // Room for about this many names, so a large file's names go in without rehashing.
    void reserveNames(std::size_t count);
    // Named nodes in definition order (each name once, the node it currently names).
    std::vector<VrmlNodePtr> nodes() const;

private:
    // One DEF, in definition order; a name that was removed or defined again leaves its old entry
    // empty. A deque keeps the names in place, so the index can view them.
    struct Definition {
        std::string name;
        std::weak_ptr<VrmlNode> node;
        int height = 0;
    };

    void compact();

    std::vector<VrmlNodeTypePtr> protos_;
    std::deque<Definition> definitions_;
    std::unordered_map<std::string_view, std::size_t> byName_;   // name -> index into definitions_
};
