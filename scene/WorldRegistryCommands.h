// Commands of the world registry: load, find, list, open, close and delete worlds, and the
// world-side questions about viewer figures and remote clients.
#pragma once

#include "qlx.h"

namespace tarnview {

// LMT3LoadScene(fileName) -> world: a new, closed World for the file.
void lmt3LoadScene(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3SceneByFilename(fileName) -> world or 0: backslashes read as slashes, names compared exactly.
void lmt3SceneByFilename(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3ListScenes() -> column of world identifiers, ascending.
void lmt3ListScenes(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3SceneValid(world) -> whether the truncated identifier names a World.
void lmt3SceneValid(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3SceneOpen(world): opens once more; the first open reads the file.
void lmt3SceneOpen(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3SceneClose(world): closes once.
void lmt3SceneClose(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3RemoveScene(world): deletes a World that is not open; unknown identifiers are ignored.
void lmt3RemoveScene(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3RemoveView(figure): closes a figure; unknown identifiers are ignored.
void lmt3RemoveView(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3ListViews(world) -> row of the identifiers of the figures showing the World.
void lmt3ListViews(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3SceneFromView(figure) -> the identifier of the World the figure shows.
void lmt3SceneFromView(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// GetRemoteCount(world) -> how many remote viewer clients show the World (0 without a server).
void getRemoteCount(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
