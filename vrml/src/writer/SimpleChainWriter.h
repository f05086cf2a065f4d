// The simple-chain text of a scene: one line per node, field and route (docs/simple-chain.md).
#pragma once

#include <iosfwd>

class VrmlNode;

namespace vrml::detail {

void writeSimpleChain(std::ostream& out, const VrmlNode& root);

}  // namespace vrml::detail
