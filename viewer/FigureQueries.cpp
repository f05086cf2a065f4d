// Figure queries answered from the module-wide state.
#include "viewer/FigureQueries.h"

#include "state/ModuleState.h"
#include "state/Results.h"

namespace tarnview {

void getAllFigures(int nlhs, qaArray* plhs[], int, const qaArray*[]) {
    if (nlhs < 1) return;
    plhs[0] = identifierColumn(ModuleState::instance().figures);
}

void getCallbackFigure(int, qaArray* plhs[], int, const qaArray*[]) {
    // Host callbacks ask this without naming a result, so the answer is always given.
    plhs[0] = doubleResult(ModuleState::instance().callbackFigure);
}

}  // namespace tarnview
