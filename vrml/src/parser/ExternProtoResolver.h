// Resolving an EXTERNPROTO: its addresses are tried in order (local and relative files with an
// optional "#name", and "urn:web3d:vrml97:node:<Type>" for the standard's own node types).
#pragma once

#include "LoadContext.h"

#include <string>

class Doc2;
class VrmlNodeType;

namespace vrml::detail {

// Gives type (declared interface and extern urls already set) the definition found at the first
// address that works, with that PROTO's default values. false when none works; problem then
// says why, address by address.
bool resolveExternProto(VrmlNodeType& type, const Doc2& document, LoadContext& context, std::string& problem);

}  // namespace vrml::detail
