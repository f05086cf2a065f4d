// What a command of the table gets whose subsystem does not offer it in this build.
#pragma once

#include "state/Command.h"

namespace tarnview {

// Raises "VR:notimplemented" naming the command (by its full name, whatever abbreviation chose it).
[[noreturn]] void refuseUnavailableCommand(const Command& command);

}  // namespace tarnview
