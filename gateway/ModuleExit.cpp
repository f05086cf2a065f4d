// Unload handling: clean up what Initialize started, then forget the module-wide state.
#include "gateway/ModuleExit.h"

#include "gateway/Lifecycle.h"
#include "state/ModuleState.h"
#include "qlx.h"

namespace tarnview {

namespace {

// wxWidgets and GTK keep the shared object mapped (it is linked -z nodelete): a later load finds
// these statics again and must find them as a freshly loaded module has them, also when the
// clean-up failed.
struct DiscardStateOnExit {
    ~DiscardStateOnExit() { ModuleState::discardInstance(); }
};

void onModuleExit() {
    const DiscardStateOnExit discard;
    ModuleState& state = ModuleState::instance();
    if (state.windowingLibraryStarted || state.updateTimer.armed()) cleanupModule(state);
}

}  // namespace

void registerModuleExit() {
    ModuleState& state = ModuleState::instance();
    if (state.exitHookRegistered) return;
    if (qlxAtExit(&onModuleExit) == 0) state.exitHookRegistered = true;
}

}  // namespace tarnview
