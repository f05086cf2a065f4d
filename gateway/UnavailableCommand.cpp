// A command of the table whose subsystem is not part of this build.
#include "gateway/UnavailableCommand.h"

#include "qlx.h"

namespace tarnview {

void refuseUnavailableCommand(const Command& command) {
    qlxErrMsgIdAndTxt("VR:notimplemented", "The command '%.*s' is not available in this build.",
                      static_cast<int>(command.name.size()), command.name.data());
}

}  // namespace tarnview
