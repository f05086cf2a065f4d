// Commands that answer questions about the viewer figures of the module.
#pragma once

#include "qlx.h"

namespace tarnview {

// GetAllFigures: the figure identifiers, ascending, as a column; nothing when no result is asked for.
void getAllFigures(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// GetCallbackFigure: the figure whose callback is running, 0 outside figure callbacks.
void getCallbackFigure(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
