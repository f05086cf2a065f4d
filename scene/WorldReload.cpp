// Reload of a World.
#include "scene/WorldReload.h"

#include "qlx.h"
#include "scene/RemoteViewers.h"
#include "state/World.h"
#include "vrml/VrmlScene.h"

namespace tarnview {

void reloadWorld(World& world, RemoteViewers* remote) {
    // Raising leaves the function here, so the remote viewers hear of a reload only after it has
    // succeeded.
    if (!world.scene().reload()) qlxErrMsgIdAndTxt("VR:errorreadingfile", "Error reading VRML file.");
    if (remote != nullptr) remote->notifyWorldReloaded(world);
}

}  // namespace tarnview
