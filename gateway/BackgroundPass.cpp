// The background update pass, step by step.
#include "gateway/BackgroundPass.h"

#include "gateway/WindowingLibrary.h"
#include "net/NetworkServers.h"
#include "state/Figure.h"

namespace tarnview {

namespace {

// The repaint happens when the window events are pumped at the end of the pass.
void repaintFiguresShowing(ModuleState& state, const World& world) {
    state.figures.forEach([&world](FigureRegistry::Identifier, Figure& figure) {
        if (&figure.world() == &world) figure.requestRepaint();
    });
}

// Each world is updated in ascending identifier order; the figures showing a world that changed
// are asked to repaint, which they do when the window events are pumped. The redraw request of a
// world is cleared whether or not it changed.
void updateWorlds(ModuleState& state) {
    state.worlds.forEach([&state](WorldRegistry::Identifier, World& world) {
        if (world.update()) repaintFiguresShowing(state, world);
        world.clearRedrawRequest();
    });
}

// Each figure gets its periodic tick (which it throttles itself).
void tickFigures(ModuleState& state) {
    state.figures.forEach([](FigureRegistry::Identifier, Figure& figure) { figure.tick(); });
}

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
