// Initialize, Cleanup and DrawNow.
#include "gateway/LifecycleCommands.h"

#include "gateway/BackgroundPass.h"
#include "gateway/Lifecycle.h"
#include "state/ModuleState.h"
#include "viewer/FigureCommands.h"

namespace tarnview {

// Only prhs[1], the settings, is passed on, because prhs[0] is the command name. The row's "?"
// makes the gateway require that argument before this runs.
void initialize(int, qaArray*[], int, const qaArray* prhs[]) { initializeModule(ModuleState::instance(), prhs[1]); }

void cleanup(int, qaArray*[], int, const qaArray*[]) { cleanupModule(ModuleState::instance()); }

void drawNow(int, qaArray*[], int, const qaArray*[]) { runBackgroundPass(ModuleState::instance()); }

void lmt3ViewScene(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    // The figure is made before the pass, so the pass runs only after creation has returned.
    lmt3ViewSceneCreate(nlhs, plhs, nrhs, prhs);
    runBackgroundPass(ModuleState::instance());
}

}  // namespace tarnview
