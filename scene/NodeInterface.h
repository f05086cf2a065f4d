// The interface of a node as LMT3ListNodeFields lists it: name, VRML type and access of each entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class VrmlNode;

namespace tarnview {

struct InterfaceEntry {
    std::string name;
    int typeCode;
    const char* access;  // "eventIn", "exposedField", "field" or "eventOut"
};

// At most this many entries are listed for one node.
constexpr std::size_t maxInterfaceEntries = 1024;

// eventIns that are not another name of a field, exposedFields, fields, then eventOuts that are
// not another name of a field; a Script node's own declarations follow the type's entries of each
// access kind.
std::vector<InterfaceEntry> listNodeInterface(const VrmlNode& node);

}  // namespace tarnview
