// Entry of calls from the block-diagram engine into tarnview.
#pragma once

#include "qlx.h"

namespace tarnview {

// Both kinds of block call arrive here: a negative nlhs (a block method) and the block gateway
// call (four or more arguments, the first not text and the fourth numeric).
void blockEntry(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
