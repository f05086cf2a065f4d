// The host commands: MLOpen, MLRead, MLClose and MLProperty on the device structure.
#pragma once

#include "qlx.h"

namespace puck {

void mlOpen(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void mlRead(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void mlClose(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void mlProperty(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace puck
