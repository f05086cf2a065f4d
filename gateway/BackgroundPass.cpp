// The background update pass, step by step.
#include "gateway/BackgroundPass.h"

#include "gateway/WindowingLibrary.h"

namespace tarnview {

namespace {

// Serving remote viewers: each server takes only what has already arrived. Servers are part of
// a later build of tarnview; until then none runs and there is nothing to poll.
void pollHttpServer(ModuleState&) {}
void pollVrpServer(ModuleState&) {}

// Figures come with the viewer; until then no figure shows a world.
void repaintFiguresShowing(ModuleState&, const World&) {}

// Each world is updated in ascending identifier order; the figures showing a world that changed
// are asked to repaint, which they do when the window events are pumped. The redraw request of a
// world is cleared whether or not it changed.
void updateWorlds(ModuleState& state) {
    state.worlds.forEach([&state](WorldRegistry::Identifier, World& world) {
        if (world.update()) repaintFiguresShowing(state, world);
        world.clearRedrawRequest();
    });
}

// Each figure gets its periodic tick (which it throttles itself); figures come with the viewer.
void tickFigures(ModuleState&) {}

}  // namespace

void runBackgroundPass(ModuleState& state) {
    pollHttpServer(state);
    pollVrpServer(state);
    updateWorlds(state);
    tickFigures(state);
    pumpWindowEvents(state.windowingLibraryStarted);
}

}  // namespace tarnview
