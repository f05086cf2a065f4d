// Commands that read and write node fields and describe the nodes of a World.
#pragma once

#include "qlx.h"

namespace tarnview {

// LMT3SetField(world, nodeNames, fieldNames, values): element i of values into field i of node i;
// elements before a failing one stay written.
void lmt3SetField(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3GetField(world, nodeNames, fieldNames) -> 1 x n cell of the fields' values.
void lmt3GetField(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3NodeExists(world, nodeName) -> whether the World has a node of that name (false for an
// unknown World).
void lmt3NodeExists(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3NodeType(world, nodeName) -> the name of the node's type.
void lmt3NodeType(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// LMT3ListNodeFields(world, nodeName) -> n x 3 cell: name, VRML type, access.
void lmt3ListNodeFields(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);
// ListSceneNodes(world) -> n x 1 cell of the World's node names, in its namespace's order.
void listSceneNodes(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace tarnview
