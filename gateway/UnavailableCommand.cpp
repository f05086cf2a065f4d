// A command of the table whose subsystem is not part of this build.
#include "gateway/UnavailableCommand.h"

#include "gateway/CommandLookup.h"

namespace tarnview {

void commandNotAvailable(int, qaArray*[], int nrhs, const qaArray* prhs[]) {
    // The call may give an abbreviation; the message names the command it stands for.
    const Command& command = lookupCommand(nrhs, prhs);
    qlxErrMsgIdAndTxt("VR:notimplemented", "The command '%.*s' is not available in this build.",
                      static_cast<int>(command.name.size()), command.name.data());
}

}  // namespace tarnview
