// The writer's entry point for printing one node in VRML syntax, used by node-valued fields.
#pragma once

#include <iosfwd>

class VrmlNode;

namespace vrml::detail {

// Writes node (DEF name, USE of a node already written, type, non-default fields, body) at the
// given indentation level. Implemented by the writer (src/writer/).
void printNode(std::ostream& os, const VrmlNode& node, int indent);

}  // namespace vrml::detail
