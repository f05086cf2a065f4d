// The background update pass, step by step.
#include "gateway/BackgroundPass.h"

#include "gateway/WindowingLibrary.h"
#include "net/NetworkServers.h"

namespace tarnview {

namespace {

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
    // Serving remote viewers: each server takes only what has already arrived.
    pollHttpServer(state);
    pollVrpServer(state);
    updateWorlds(state);
    mirrorWorldChanges(state);
    tickFigures(state);
    pumpWindowEvents(state.windowingLibraryStarted);
}

}  // namespace tarnview
