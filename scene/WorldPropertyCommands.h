// Commands that read and set world properties by name.
#pragma once

#include "qlx.h"

namespace tarnview {

// GetSceneProperty(world, name) -> value; asked for no result it looks at nothing.
void getSceneProperty(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// SetSceneProperty(world, name, value)
void setSceneProperty(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
