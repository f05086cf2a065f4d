// Watch commands.
#include "scene/WatchCommands.h"

#include "scene/HostText.h"
#include "scene/NodeLookup.h"
#include "scene/RemoteViewers.h"
#include "scene/WatchList.h"
#include "state/ModuleState.h"
#include "state/Results.h"
#include "vrml/VrmlNode.h"

#include <string>

namespace tarnview {

namespace {

// Both commands name a node of the World and one of its fields, eventIns or eventOuts.
struct WatchedName {
    NamedNode named;
    std::string nodeName;
    std::string fieldName;
};

// lookupNamedNode raises for an unknown World or node. The field name is accepted when it names a
// field, an eventIn or an eventOut of that node; only a name that is none of the three raises
// VR:nosuchfield.
WatchedName lookupWatchedName(const qaArray* prhs[]) {
    NamedNode named = lookupNamedNode(ModuleState::instance().worlds, prhs[1], prhs[2]);
    std::string fieldName = HostText(prhs[3]).str();
    const VrmlNode& node = *named.node;
    if (node.hasField(fieldName) == 0 && node.hasEventIn(fieldName) == 0 && node.hasEventOut(fieldName) == 0)
        qlxErrMsgIdAndTxt("VR:nosuchfield", "Field not found.");
    // The node name is kept exactly as the host gave it, because the watch list compares names
    // exactly.
    return {std::move(named), HostText(prhs[2]).str(), std::move(fieldName)};
}

}  // namespace

void getWatch(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    const WatchedName watched = lookupWatchedName(prhs);
    // The watch list holds no World, so once the lookup succeeds the answer depends only on the
    // two names.
    plhs[0] = logicalResult(isWatched(ModuleState::instance().watches, watched.nodeName, watched.fieldName));
}

void setWatch(int, qaArray*[], int, const qaArray* prhs[]) {
    const WatchedName watched = lookupWatchedName(prhs);
    // Any nonzero scalar switches the watch on, so 2 or -0.5 turns it on and only 0 turns it off.
    const bool on = qaGetScalar(prhs[4]) != 0;
    ModuleState& state = ModuleState::instance();
    changeWatch(state.watches, watched.named.world, watched.nodeName, watched.fieldName, on,
                runningRemoteViewers(state));
}

}  // namespace tarnview
