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
// The node a node object at idx stands for; false when idx holds no node object. Never raises.
bool nodeOf(ScriptHeap& heap, int idx, VrmlNodePtr& node) noexcept;
// The heap a context belongs to.
ScriptHeap& heapOf(duk_context* ctx);

}  // namespace vrml::script
