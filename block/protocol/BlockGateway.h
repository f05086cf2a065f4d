// The block gateway every block module shares: method calls and sizes calls of the block protocol.
#pragma once

#include "block/protocol/BlockDefinition.h"

namespace blockgate {

// A block call (nlhs < 0: a method call; otherwise the sizes call).
void blockCall(const BlockDefinition& block, int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace blockgate
