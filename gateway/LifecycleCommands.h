// The commands that start tarnview, stop it and run a background pass at once.
#pragma once

#include "qlx.h"

namespace tarnview {

// Initialize(settings): settings is a structure with optional fields preferences, mainpage_dir,
// resource_dir and isdeployed.
void initialize(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// Cleanup()
void cleanup(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// DrawNow(...): any arguments, none looked at; one background pass.
void drawNow(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3ViewScene(world, position, option): the viewer makes the figure; then one pass, as DrawNow.
void lmt3ViewScene(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
