// The four commands of pucklink, found by name: a case-insensitive prefix, an exact match first.
#pragma once

#include "qlx.h"

namespace puck {

using CommandHandler = void (*)(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

// Finds the command prhs[0] names and runs it; raises "VR:invalidinarg" without arguments and
// "VR:invalidfn" for a name that is not text, is empty, is ambiguous or names no command.
void runCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace puck
