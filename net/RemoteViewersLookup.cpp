// Where the scene commands find the remote viewers to tell: browsers on the live channel and the VR protocol server.
#include "net/VrHttpServer.h"
#include "net/VrpServer.h"
#include "scene/RemoteViewers.h"
#include "state/ModuleState.h"

namespace tarnview {

// The HTTP server's live channel tells browsers, then passes each notification on to the VR
// protocol server, which only runs with it.
RemoteViewers* runningRemoteViewers(ModuleState& state) noexcept {
    if (state.httpServer) return &state.httpServer->live();
    return state.vrpServer.get();
}

}  // namespace tarnview
