// pucklink.qlx: 3-D mice as a block and as the commands MLOpen, MLRead, MLClose and MLProperty.
#include "CommandLookup.hpp"
#include "DeviceTable.hpp"
#include "PuckBlock.hpp"
#include "block/protocol/BlockGateway.h"
#include "block/protocol/SizesCall.h"

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    (void)puck::deviceTable();  // registers the close-everything exit handler on first use
    const auto& block = puck::puckBlock();
    if (nlhs < 0 || blockgate::isSizesCall(block, nrhs, prhs))
        blockgate::blockCall(block, nlhs, plhs, nrhs, prhs);
    else
        puck::runCommand(nlhs, plhs, nrhs, prhs);
}
