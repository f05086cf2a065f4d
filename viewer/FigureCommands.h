// The figure commands of tarnview: creating figures, their properties, capture and GL facts.
#pragma once

#include "qlx.h"

namespace tarnview {

class FigureWindow;

// The figure an argument names: a double array's value truncated; raises "VR:invalidinarg"
// "Figure identifier must be a number." or "VR:invalidfigure" "Invalid figure.".
FigureWindow& lookupFigure(const qaArray* argument);

// LMT3ViewScene(world, position, option) without the event pump and background pass that follow
// it (the gateway runs those): creates and registers the figure.
void lmt3ViewSceneCreate(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void getCurrentFigure(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void getFigurePropertyCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void setFigurePropertyCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void enumFigurePropertiesCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void generateFile(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void captureFigure(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
void getOpenGLProperties(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

// Captures a figure's 3-D area into a 3 x w x h uint8 array (colour, x, y from the bottom).
qaArray* captureFigureImage(FigureWindow& figure);

}  // namespace tarnview
