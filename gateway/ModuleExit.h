// What tarnview does when the host unloads it.
#pragma once

namespace tarnview {

// Registers the unload handler with the host, once per load of the module. On unload, a module
// still initialised is cleaned up as Cleanup would, and the module-wide state is forgotten.
void registerModuleExit();

}  // namespace tarnview
