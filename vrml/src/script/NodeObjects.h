// NodeObjects: SFNode values in scripts — objects through which a script reads a node's fields and
// eventOuts and sends events to its eventIns (directOutput).
#pragma once

#include "vrml/VrmlNode.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace vrml::script {

class ScriptHeap;

// Makes the shared parts of node objects (after the prelude ran). Runs inside a protected call.
void installNodeObjects(duk_context* ctx);
// Pushes a script object for node (null for none). Inside a protected call.
void pushNode(ScriptHeap& heap, const VrmlNodePtr& node);
// The handle (ScriptHeap::heldNode) of the node object at idx; 0 when idx holds no node object.
// Touches only engine values (it may raise when memory runs out): call it where no C++ object
// needing destruction lives in the frames between it and the protected call.
std::uint32_t nodeHandle(duk_context* ctx, int idx);
// The heap a context belongs to.
ScriptHeap& heapOf(duk_context* ctx);

}  // namespace vrml::script
