// Deep copies of arrays, registered with the runtime.
#pragma once

#include "Array.hpp"

namespace qlx::detail {

class Frame;

// A deep copy of a live array, tracked by frame (nullptr: untracked).
qaArray* duplicateTree(const qaArray* source, Frame* frame);

}  // namespace qlx::detail
