// Commands that change the structure of a World and write it out.
#pragma once

#include "qlx.h"

namespace tarnview {

// AddNode(world, parentNode, parentField, nodeName, nodeType)
void addNodeCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// RemoveNode(world, nodeName): no error for an unknown name.
void removeNodeCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// Reload(world): reads the World's file again.
void reloadCommand(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// SaveScene(world, fileName): writes an open World as a VRML file.
void saveScene(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// SaveSceneRecord(world): writes the World's recorded animation file.
void saveSceneRecord(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// GetSceneSimpleChain(world) -> the simple-chain text of an open World.
void getSceneSimpleChain(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
