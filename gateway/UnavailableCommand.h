// The handler of every command this build of tarnview does not offer yet.
#pragma once

#include "qlx.h"

namespace tarnview {

// Raises "VR:notimplemented" naming the command the call chose.
void commandNotAvailable(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
