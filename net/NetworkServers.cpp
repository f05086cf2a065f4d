// The servers' place in the module's lifecycle and background pass.
#include "net/NetworkServers.h"

#include "net/SocketException.h"
#include "net/VrHttpServer.h"
#include "net/VrpServer.h"
#include "qlx.h"
#include "state/ModuleState.h"

#include <cstdint>

namespace tarnview {

namespace {

// Ports outside 0..65535 cannot be bound; they fail as a taken port does.
std::uint16_t portOf(std::int32_t port, const char* what) {
    // For example 70000 or -1 throws "Invalid port number", which startNetworkServers reports like
    // a port that cannot be bound.
    if (port < 0 || port > 65535) throw SocketException(what);
    return static_cast<std::uint16_t>(port);
}

}  // namespace

void startNetworkServers(ModuleState& state) {
    try {
        // The HTTP server goes first: when it fails, the function returns, so the VR protocol
        // server is never started without it.
        state.httpServer = BoundDeleter<VrHttpServer>::make(portOf(state.httpPort, "Invalid port number"), state);
        state.httpServer->setMainPageDirectory(state.mainPageDirectory);
    } catch (const SocketException& error) {
        qlxWarnMsgIdAndTxt("VR:httperr", "Could not start Virtual Reality HTTP server: %s.", error.what());
        return;
    }
    try {
        state.vrpServer = BoundDeleter<VrpServer>::make(portOf(state.vrPort, "Invalid port number"), state);
    } catch (const SocketException& error) {
        qlxWarnMsgIdAndTxt("VR:vrperr", "Could not start Virtual Reality VRP server: %s.", error.what());
    }
}

void pollHttpServer(ModuleState& state) {
    if (!state.httpServer) return;
    try {
        // Only SocketException is caught here; any other exception leaves the pass.
        state.httpServer->poll();
    } catch (const SocketException& error) {
        qlxWarnMsgIdAndTxt("VR:httperr", "HTTP I/O error: %s", error.what());
    }
}

void pollVrpServer(ModuleState& state) {
    if (!state.vrpServer) return;
    try {
        state.vrpServer->poll();
    } catch (const SocketException& error) {
        qlxWarnMsgIdAndTxt("VR:vrperr", "VRP I/O error: %s", error.what());
    }
}

void mirrorWorldChanges(ModuleState& state) {
    if (state.httpServer) state.httpServer->live().mirrorWatchedFields();
}

void stopNetworkServers(ModuleState& state) noexcept {
    // The HTTP server goes first, so its live channel, which forwards notifications to the VR
    // protocol server, never outlives it.
    state.httpServer.reset();
    state.vrpServer.reset();
}

}  // namespace tarnview
