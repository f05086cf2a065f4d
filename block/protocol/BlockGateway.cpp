// Method calls never raise; the sizes call raises its own messages.
#include "block/protocol/BlockGateway.h"

#include "block/protocol/MethodDispatch.h"
#include "block/protocol/SizesCall.h"

namespace blockgate {

void blockCall(const BlockDefinition& block, int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (nlhs < 0)
        methodCall(block, plhs, nrhs, prhs);
    else
        sizesCall(block, nlhs, plhs, nrhs, prhs);
}

}  // namespace blockgate
