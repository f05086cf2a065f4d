// SFFloat: one single-precision number; natural host form a 1x1 single array.
#include "vrml/VrmlSField.h"

#include "ScalarField.h"
#include "SerialScalar.h"
#include "ValueText.h"

#include <ostream>

std::unique_ptr<VrmlField> VrmlSFFloat::clone() const { return std::make_unique<VrmlSFFloat>(*this); }

std::ostream& VrmlSFFloat::print(std::ostream& os) const {
    // writeNumber gives the shortest text that reads back to the same float, and it replaces NaN
    // and infinity.
    vrml::text::writeNumber(os, value_);
    return os;
}

std::ostream& VrmlSFFloat::toChain(std::ostream& os) const { return print(os); }

bool VrmlSFFloat::equals(const VrmlField& other) const {
    // The type check comes first, so the static_cast only ever sees an SFFloat.
    return other.fieldType() == fieldType() && vrml::serial::sameValue(value_, static_cast<const VrmlSFFloat&>(other).value_);
}

void VrmlSFFloat::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Single;
    *rows = 1;
    *cols = 1;
}

bool VrmlSFFloat::getExtValue(int classId, void* dest) const { return vrml::host::writeScalar(value_, classId, dest); }

bool VrmlSFFloat::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    return vrml::host::readScalar(classId, rows, cols, data, value_);
}

// Paired with readSerialized below: what put writes, get reads back.
void VrmlSFFloat::serialize(StreamWriter& out) const { vrml::serial::put(out, value_); }

bool VrmlSFFloat::readSerialized(StreamReader& in) {
    // The value goes to a local first, so a failed read leaves value_ as it was.
    const auto value = vrml::serial::get<float>(in);
    if (in.failed()) return false;
    value_ = value;
    return true;
}
