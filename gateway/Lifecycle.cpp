// Module start and stop.
#include "gateway/Lifecycle.h"

#include "state/Figure.h"

#include "gateway/BackgroundPass.h"
#include "gateway/WindowingLibrary.h"
#include "net/NetworkServers.h"
#include "scene/SystemQlx.h"
#include "state/Figure.h"
#include "state/Settings.h"

namespace tarnview {

void initializeModule(ModuleState& state, const qaArray* settings) {
    // A second Initialize keeps the running wxWidgets: starting it twice would tear down the
    // application object under the open windows.
    if (!state.windowingLibraryStarted) {
        if (!startWindowingLibrary()) qlxErrMsgIdAndTxt("VR:cantinitialize", "Cannot initialize wxWidgets library.");
        state.windowingLibraryStarted = true;
    }
    applySettings(settings, state);
    if (!state.updateTimer.start([] { runBackgroundPass(ModuleState::instance()); }))
        qlxWarnMsgIdAndTxt("VR:bgupdateerr", "Could not register background scene updating procedure.");
    SystemQlx::instance().install(state.verbose);
    SystemQlx::instance().setFetchDeadline(state.fetchTimeoutSeconds);
    // A deployed application serves nobody. A second Initialize starts the servers afresh on the
    // ports now set, after the old ones have let theirs go.
    stopNetworkServers(state);
    if (!state.deployed) startNetworkServers(state);
}

void cleanupModule(ModuleState& state) {
    // Figures refer to their Worlds: they close first, and their windows go before the Worlds do.
    state.figures.forEach([](FigureRegistry::Identifier, Figure& figure) { figure.destroyFigure(); });
    pumpWindowEvents(state.windowingLibraryStarted);
    state.worlds.clear();
    runBackgroundPass(state);
    state.updateTimer.stop();
    stopNetworkServers(state);
    if (state.windowingLibraryStarted) {
        state.windowingLibraryStarted = false;
        stopWindowingLibrary();
    }
}

}  // namespace tarnview
