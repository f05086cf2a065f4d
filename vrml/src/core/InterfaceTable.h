// Node interface tables: the {access, type, name, default} rows each node type declares once.
#pragma once

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeType.h"

#include <initializer_list>
#include <memory>
#include <string_view>

class VrmlScene;

namespace vrml::detail {

using Access = VrmlNodeType::Access;

// One row of a node type's interface. defaultText is the default in VRML syntax ("0 0 1 0",
// "[ 1 1, 1 -1 ]", "\"SERIF\"", "TRUE", "NULL"); unused for events.
struct InterfaceRow {
    Access access;
    VrmlField::VrmlFieldType type;
    const char* name;
    const char* defaultText = "";
};

// A field value of the given type read from a default text as written in interface tables.
// Throws std::invalid_argument when the text does not fit the type (a table mistake).
std::unique_ptr<VrmlField> parseDefaultValue(VrmlField::VrmlFieldType type, std::string_view text);

// Builds a node type from its table.
VrmlNodeTypePtr makeNodeType(const char* name, std::initializer_list<InterfaceRow> rows, VrmlNodeType::Factory factory);

// The factory that makes nodes of class NodeClass (constructor NodeClass(type, scene)).
template <typename NodeClass>
VrmlNodeType::Factory factoryOf() {
    return [](const VrmlNodeType& type, VrmlScene* scene) -> VrmlNodePtr {
        return std::make_shared<NodeClass>(type, scene);
    };
}

// Index of an entry a node class relies on; throws std::logic_error when the type lacks it.
int requireEntry(const VrmlNodeType& type, std::string_view name);

}  // namespace vrml::detail
