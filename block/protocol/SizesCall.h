// The sizes call of the block gateway: the block describes itself in a 38-element column.
#pragma once

#include "block/protocol/BlockDefinition.h"

namespace blockgate {

// qlxFunction(nlhs, plhs, nrhs, prhs) with t, x, u, flag and the block parameters. Raises its
// errors as host errors; answers the BlockSizes column in plhs[0].
void sizesCall(const BlockDefinition& block, int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

// Whether a call with nlhs >= 0 is a sizes call: enough arguments, the first not text, the fourth
// numeric.
bool isSizesCall(const BlockDefinition& block, int nrhs, const qaArray* prhs[]) noexcept;

// The port-count setters of a record the gateway makes itself (context: the record).
int setInputPortCount(void* context, int count);
int setOutputPortCount(void* context, int count);

}  // namespace blockgate
