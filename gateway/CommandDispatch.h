// Running a command call: lookup, the row's argument check, then its handler.
#pragma once

#include "qlx.h"

namespace tarnview {

void dispatchCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
