// Scene editing and saving commands.
#include "scene/SceneEditCommands.h"

#include "scene/HostText.h"
#include "scene/NodeAdding.h"
#include "scene/RemoteViewers.h"
#include "scene/WorldLookup.h"
#include "scene/WorldReload.h"
#include "state/ModuleState.h"
#include "state/Results.h"
#include "vrml/VrmlScene.h"

#include <sstream>

namespace tarnview {

namespace {

// A World counts as open while its scene's open count is positive. Saving and the simple-chain
// listing refuse a closed World with VR:worldnotopen, so the scene library is never asked to write
// a scene that was never read.
void requireOpen(const World& world) {
    if (world.scene().openCount() <= 0) qlxErrMsgIdAndTxt("VR:worldnotopen", "World is not open.");
}

}  // namespace

// The host text arguments prhs[2] to prhs[5] are passed to addNode in the header's order: parent
// node, parent field, node name and node type. The running remote viewers go along so the new node
// can be announced. prhs[0] is not read here.
void addNodeCommand(int, qaArray*[], int, const qaArray* prhs[]) {
    ModuleState& state = ModuleState::instance();
    World& world = lookupWorld(state.worlds, prhs[1]);
    addNode(world, HostText(prhs[2]).str(), HostText(prhs[3]).str(), HostText(prhs[4]).str(), HostText(prhs[5]).str(),
            runningRemoteViewers(state));
}

// An unknown World still raises through lookupWorld, but an unknown node name simply does nothing.
void removeNodeCommand(int, qaArray*[], int, const qaArray* prhs[]) {
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    VrmlScene& scene = world.scene();
    // What removing "no node" would mean is the library's matter; the host sees no error either way.
    if (const VrmlNodePtr node = scene.findNode(HostText(prhs[2]).str())) scene.removeNode(node);
}

// Reading the file, the error text and the remote notification all belong to reloadWorld.
void reloadCommand(int, qaArray*[], int, const qaArray* prhs[]) {
    ModuleState& state = ModuleState::instance();
    reloadWorld(lookupWorld(state.worlds, prhs[1]), runningRemoteViewers(state));
}

void saveScene(int, qaArray*[], int, const qaArray* prhs[]) {
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    // The open check comes before the file name argument is examined, so a closed World reports
    // VR:worldnotopen even when the file name is also bad.
    requireOpen(world);
    const std::string fileName = fileNameArgument(prhs[2], 3);
    if (!world.scene().save(fileName))
        qlxErrMsgIdAndTxt("VR:errorwritingfile", "Error writing VRML file.");
}

// Unlike SaveScene, there is no open check here. Which file is written is left to the scene, and a
// failure raises the same identifier as SaveScene with different text.
void saveSceneRecord(int, qaArray*[], int, const qaArray* prhs[]) {
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    if (!world.scene().saveRecord()) qlxErrMsgIdAndTxt("VR:errorwritingfile", "Can't open file for writing.");
}

void getSceneSimpleChain(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    // The whole chain is collected in memory and then returned to the host as one string.
    requireOpen(world);
    std::ostringstream chain;
    world.scene().saveSimpleChain(chain);
    plhs[0] = stringResult(chain.str().c_str());
}

}  // namespace tarnview
