// Finding the World a host argument names.
#pragma once

#include "state/ModuleState.h"
#include "qlx.h"

#include <cstdint>

namespace tarnview {

// The identifier a host number names: its value truncated toward zero; 0 (which names nothing)
// for values no identifier can have — below 1, NaN, beyond 2^32 - 1.
std::uint32_t identifierFrom(const qaArray* value) noexcept;

// The World of a world argument. Raises "VR:invalidinarg" "World identifier must be a number." for
// an argument that is not a double array and "VR:invalidworld" "Invalid world." when no World has
// the identifier.
World& lookupWorld(const WorldRegistry& worlds, const qaArray* argument);

}  // namespace tarnview
