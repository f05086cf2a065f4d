// Construction of the field types that hold values rather than nodes, by type code.
#pragma once

#include "vrml/VrmlField.h"

#include <memory>

namespace vrml {

// A new default-valued field of any type code except SFNode and MFNode; nullptr for those and
// for unknown codes. Kept apart from VrmlField::create so that code and tests that use field
// values alone do not need the node part of the library.
std::unique_ptr<VrmlField> createValueField(int typeCode);

}  // namespace vrml
