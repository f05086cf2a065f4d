// Command dispatch: every row's arguments are checked before its handler does anything.
#include "gateway/CommandDispatch.h"

#include "gateway/ArgumentCheck.h"
#include "gateway/CommandLookup.h"
#include "gateway/UnavailableCommand.h"

namespace tarnview {

void dispatchCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    const Command& command = lookupCommand(nrhs, prhs);
    if (command.arguments != nullptr) checkArguments(nlhs, nrhs, prhs, command.maxResults, command.arguments);
    if (command.handler == nullptr)
        refuseUnavailableCommand(command);
    else
        command.handler(nlhs, plhs, nrhs, prhs);
}

}  // namespace tarnview
