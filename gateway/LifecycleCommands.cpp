// Initialize, Cleanup and DrawNow.
#include "gateway/LifecycleCommands.h"

#include "gateway/BackgroundPass.h"
#include "gateway/Lifecycle.h"
#include "state/ModuleState.h"

namespace tarnview {

void initialize(int, qaArray*[], int, const qaArray* prhs[]) { initializeModule(ModuleState::instance(), prhs[1]); }

void cleanup(int, qaArray*[], int, const qaArray*[]) { cleanupModule(ModuleState::instance()); }

void drawNow(int, qaArray*[], int, const qaArray*[]) { runBackgroundPass(ModuleState::instance()); }

}  // namespace tarnview
