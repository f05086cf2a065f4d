// Starting and stopping tarnview: wxWidgets, preferences, the update timer, servers and worlds.
#pragma once

#include "state/ModuleState.h"
#include "qlx.h"

namespace tarnview {

// What Initialize does after its argument check. Raises "VR:cantinitialize" when wxWidgets
// cannot start (then nothing else is read or changed); warns "VR:bgupdateerr" when the update
// timer cannot be armed and goes on.
void initializeModule(ModuleState& state, const qaArray* settings);

// What Cleanup does after its argument check: worlds destroyed (identifiers keep counting), a
// last background pass, the timer stopped, the servers destroyed, wxWidgets shut down.
void cleanupModule(ModuleState& state);

}  // namespace tarnview
