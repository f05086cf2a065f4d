// Argument check run before every command handler: result count, argument count, argument types.
#pragma once

#include "qlx.h"

#include <string_view>

namespace tarnview {

// specification has one letter per argument after the command name: d double, l logical,
// s string, S cell array of strings, } cell array; any other letter (by convention ?) takes
// anything. Raises "VR:invalidoutarg" or "VR:invalidinarg" on the first problem, in that order:
// too many results, wrong argument count, then the first argument of a wrong type.
void checkArguments(int nlhs, int nrhs, const qaArray* prhs[], int maxResults, std::string_view specification);

}  // namespace tarnview
