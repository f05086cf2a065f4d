// Where the scene commands find the remote viewers to tell.
#include "scene/RemoteViewers.h"

#include "state/ModuleState.h"

namespace tarnview {

RemoteViewers* runningRemoteViewers(ModuleState& state) noexcept {
    // This build of tarnview has no network subsystem, so it never starts a VR protocol server:
    // state.vrpServer stays empty and there are no remote viewers. The server implements
    // RemoteViewers and is returned from here once it is part of the build.
    (void)state;
    return nullptr;
}

}  // namespace tarnview
