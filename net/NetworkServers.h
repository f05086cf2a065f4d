// NetworkServers: starting, polling and stopping the HTTP and VR protocol servers of the module.
#pragma once

namespace tarnview {

struct ModuleState;

// Starts the HTTP server on the HTTP port, then the VR protocol server on its port. A port that
// cannot be taken is a warning ("VR:httperr" stops both, "VR:vrperr" only the VR protocol server).
void startNetworkServers(ModuleState& state);
// Each running server takes what has arrived; an I/O error is a warning and the pass goes on.
void pollHttpServer(ModuleState& state);
void pollVrpServer(ModuleState& state);
// Browsers on the live channel are told of watched fields that the worlds changed themselves.
void mirrorWorldChanges(ModuleState& state);
void stopNetworkServers(ModuleState& state) noexcept;

}  // namespace tarnview
