// qlxFunction: tarnview's one entry point, telling block calls from command calls.
#include "gateway/BlockEntry.h"
#include "gateway/CommandDispatch.h"
#include "gateway/ModuleExit.h"
#include "qlx.h"

namespace {

// A call is a command call when it has fewer than four arguments, names a command in its first
// argument, or has a fourth argument that is not numeric; the tests run in that order.
bool isCommandCall(int nrhs, const qaArray* prhs[]) {
    return nrhs < 4 || qaIsChar(prhs[0]) || !qaIsNumeric(prhs[3]);
}

}  // namespace

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    tarnview::registerModuleExit();
    if (nlhs < 0 || !isCommandCall(nrhs, prhs))
        tarnview::blockEntry(nlhs, plhs, nrhs, prhs);
    else
        tarnview::dispatchCommand(nlhs, plhs, nrhs, prhs);
}
