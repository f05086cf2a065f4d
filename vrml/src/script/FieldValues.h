// FieldValues: field values into script values and back, with the type checks an eventOut
// assignment needs.
#pragma once

#include "vrml/VrmlField.h"

#include <memory>

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace vrml::script {

class ScriptHeap;

// Stores the field classes' prototypes where pushField and readField find them (after the prelude ran).
// Runs inside a protected call.
void rememberPrototypes(duk_context* ctx);

// Pushes the script form of field. Raises a script error when memory runs out: call it only inside a
// protected call. Uses no C++ objects that need destroying, so such an error may pass through it.
void pushField(ScriptHeap& heap, const VrmlField& field);

// The value at stack index idx read as a field of typeCode; nullptr when it is of another kind. Runs
// its reads protected (a getter may throw) and never raises.
std::unique_ptr<VrmlField> readField(ScriptHeap& heap, int idx, int typeCode) noexcept;

}  // namespace vrml::script
