// VRML type names for messages and listings, safe for any type code.
#pragma once

#include "vrml/VrmlField.h"

namespace tarnview {

// The VRML type name of a code ("SFVec3f"); "unknown" for a code that names no type.
inline const char* typeNameOf(int typeCode) noexcept {
    const char* name = VrmlField::getTypeName(typeCode);
    return name != nullptr ? name : "unknown";
}

}  // namespace tarnview
