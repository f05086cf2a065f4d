// The background update pass: serve remote viewers, update worlds, tick figures, pump window events.
#pragma once

#include "state/ModuleState.h"

namespace tarnview {

// One pass, as the update timer runs it every 20 ms and DrawNow runs it at once.
void runBackgroundPass(ModuleState& state);

}  // namespace tarnview
