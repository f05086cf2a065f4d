// World property commands.
#include "scene/WorldPropertyCommands.h"

#include "scene/HostText.h"
#include "scene/WorldLookup.h"
#include "scene/WorldProperties.h"
#include "state/ModuleState.h"

namespace tarnview {

void getSceneProperty(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    // With no result requested, it returns before the World or the name is looked at, so a bad
    // World or property name raises nothing.
    if (nlhs < 1) return;
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    const HostText name(prhs[2]);
    const WorldProperty* property = findWorldProperty(name.view());
    if (property == nullptr) qlxErrMsgIdAndTxt("VR:badprop", "Invalid scene property: '%s'.", name.c_str());
    plhs[0] = property->read(world);
}

void setSceneProperty(int, qaArray*[], int, const qaArray* prhs[]) {
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    const HostText name(prhs[2]);
    const WorldProperty* property = findWorldProperty(name.view());
    // The checks run in order: World, name, read-only, and then the writer's own value check. A
    // read-only property given a bad value therefore reports VR:propreadonly.
    if (property == nullptr) qlxErrMsgIdAndTxt("VR:badprop", "Invalid world property: '%s'.", name.c_str());
    if (property->write == nullptr) qlxErrMsgIdAndTxt("VR:propreadonly", "World property '%s' is read-only.", name.c_str());
    property->write(world, prhs[3]);
}

}  // namespace tarnview
