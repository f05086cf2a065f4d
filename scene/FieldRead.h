// Reading a field's value into a host array, as each element of LMT3GetField does.
#pragma once

#include "state/DataTypeFlags.h"
#include "qlx.h"

class VrmlField;

namespace tarnview {

// The field's value in its natural class and shape, with the data-type preferences applied:
// logical as char, int32 as double, single as double. Text becomes a string, a list of texts a
// cell array. Raises "VR:invalidfield" "Invalid field." when the field cannot give its value in
// that class.
qaArray* readField(const VrmlField& field, const DataTypeFlags& dataTypes);

}  // namespace tarnview
