// Commands of the field watches that remote viewers are told about.
#pragma once

#include "qlx.h"

namespace tarnview {

// GetWatch(world, nodeName, fieldName) -> whether the pair is watched; always answers.
void getWatch(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// SetWatch(world, nodeName, fieldName, on): any number but 0 switches the watch on.
void setWatch(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
