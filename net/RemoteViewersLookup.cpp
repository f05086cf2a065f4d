// Where the scene commands find the remote viewers to tell: the running VR protocol server.
#include "net/VrpServer.h"
#include "scene/RemoteViewers.h"
#include "state/ModuleState.h"

namespace tarnview {

RemoteViewers* runningRemoteViewers(ModuleState& state) noexcept { return state.vrpServer.get(); }

}  // namespace tarnview
