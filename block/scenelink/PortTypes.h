// The scene-link block's port data types and the host array classes their values travel in.
#pragma once

#include "qlx.h"

namespace tarnview::scenelink {

// Index 0..8 of a built-in type to its class; index 9 (and anything else) to qaUNKNOWN_CLASS.
qaClassID classOfDataType(int dataType) noexcept;
// The first type index whose class is classId; 9 when none of the nine has it.
int dataTypeOfClass(qaClassID classId) noexcept;

}  // namespace tarnview::scenelink
