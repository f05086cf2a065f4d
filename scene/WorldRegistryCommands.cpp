// World registry commands.
#include "scene/WorldRegistryCommands.h"

#include "scene/HostText.h"
#include "scene/RemoteViewers.h"
#include "scene/WorldLookup.h"
#include "state/Figure.h"
#include "state/ModuleState.h"
#include "state/Results.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

namespace tarnview {

namespace {

std::string withForwardSlashes(std::string name) {
    std::ranges::replace(name, '\\', '/');
    return name;
}

}  // namespace

void lmt3LoadScene(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    ModuleState& state = ModuleState::instance();
    const auto identifier = state.worlds.add(std::make_unique<World>(fileNameArgument(prhs[1], 2)));
    if (nlhs >= 1) plhs[0] = doubleResult(identifier);
}

void lmt3SceneByFilename(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    const std::string name = withForwardSlashes(fileNameArgument(prhs[1], 2));
    WorldRegistry::Identifier found = 0;
    ModuleState::instance().worlds.forEach([&](WorldRegistry::Identifier identifier, World& world) {
        if (found == 0 && world.scene().urlDoc()->url() == name) found = identifier;
    });
    plhs[0] = doubleResult(found);
}

void lmt3ListScenes(int nlhs, qaArray* plhs[], int, const qaArray*[]) {
    if (nlhs < 1) return;
    plhs[0] = identifierColumn(ModuleState::instance().worlds);
}

void lmt3SceneValid(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    plhs[0] = logicalResult(ModuleState::instance().worlds.find(identifierFrom(prhs[1])) != nullptr);
}

void lmt3SceneOpen(int, qaArray*[], int, const qaArray* prhs[]) {
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    std::string failure;
    try {
        world.scene().open();
        return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    qlxErrMsgIdAndTxt("VR:vrmlfileerror", "Error reading VRML file: %s", failure.c_str());
}

void lmt3SceneClose(int, qaArray*[], int, const qaArray* prhs[]) {
    lookupWorld(ModuleState::instance().worlds, prhs[1]).scene().close();
}

void lmt3RemoveScene(int, qaArray*[], int, const qaArray* prhs[]) {
    WorldRegistry& worlds = ModuleState::instance().worlds;
    const auto identifier = identifierFrom(prhs[1]);
    const World* world = worlds.find(identifier);
    if (world == nullptr) return;
    if (world->scene().openCount() > 0) qlxErrMsgIdAndTxt("VR:worldisopen", "Cannot delete an open world.");
    worlds.remove(identifier);
}

// Figures are made, shown and destroyed by the viewer, which is not part of this build: the figure
// registry stays empty, so no identifier names a figure to close.
// The figure's destruction runs its delete callback and takes it out of the figure registry.
void lmt3RemoveView(int, qaArray*[], int, const qaArray* prhs[]) {
    if (Figure* figure = ModuleState::instance().figures.find(identifierFrom(prhs[1]))) figure->destroyFigure();
}

// The row is as long as the scene library's count of viewers on the World; it has an entry for each
// figure showing the World, in ascending figure order, and zeros after them. No entry beyond the
// row's length is written, even should more figures show the World than the library counts.
void lmt3ListViews(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    ModuleState& state = ModuleState::instance();
    World& world = lookupWorld(state.worlds, prhs[1]);
    const auto viewers = static_cast<qaSize>(std::max(world.scene().getViewerCount(), 0));
    qaArray* row = qaCreateDoubleMatrix(1, viewers, qaREAL);
    double* entries = qaGetPr(row);
    qaSize written = 0;
    state.figures.forEach([&](FigureRegistry::Identifier identifier, Figure& figure) {
        if (written < viewers && &figure.world() == &world) entries[written++] = identifier;
    });
    plhs[0] = row;
}

void lmt3SceneFromView(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    ModuleState& state = ModuleState::instance();
    const Figure* figure = state.figures.find(identifierFrom(prhs[1]));
    if (figure == nullptr) qlxErrMsgIdAndTxt("VR:invalidfigure", "Invalid figure.");
    plhs[0] = doubleResult(state.worlds.identifierOf(&figure->world()));
}

void getRemoteCount(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    ModuleState& state = ModuleState::instance();
    const World& world = lookupWorld(state.worlds, prhs[1]);
    const RemoteViewers* remote = runningRemoteViewers(state);
    plhs[0] = doubleResult(remote != nullptr ? remote->remoteCount(world) : 0);
}

}  // namespace tarnview
