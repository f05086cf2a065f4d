// SFInt32: one 32-bit integer; natural host form a 1x1 int32 array.
#include "vrml/VrmlSField.h"

#include "ScalarField.h"
#include "SerialScalar.h"
#include "ValueText.h"

#include <ostream>

// clone copy-constructs a new SFInt32 from this one, so the result holds the same value_.
std::unique_ptr<VrmlField> VrmlSFInt32::clone() const { return std::make_unique<VrmlSFInt32>(*this); }

std::ostream& VrmlSFInt32::print(std::ostream& os) const {
    vrml::text::writeNumber(os, value_);
    return os;
}

// An integer's chain form is the same text that print writes.
std::ostream& VrmlSFInt32::toChain(std::ostream& os) const { return print(os); }

bool VrmlSFInt32::equals(const VrmlField& other) const {
    // fieldType is compared first, so the static_cast only runs when other really is an SFInt32.
    return other.fieldType() == fieldType() && vrml::serial::sameValue(value_, static_cast<const VrmlSFInt32&>(other).value_);
}

// The reported shape is always a 1x1 Int32 array, whatever the value.
void VrmlSFInt32::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Int32;
    *rows = 1;
    *cols = 1;
}

bool VrmlSFInt32::getExtValue(int classId, void* dest) const { return vrml::host::writeScalar(value_, classId, dest); }

bool VrmlSFInt32::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    // readScalar decides which host classes and shapes it accepts; its result is passed back
    // unchanged.
    return vrml::host::readScalar(classId, rows, cols, data, value_);
}

void VrmlSFInt32::serialize(StreamWriter& out) const { vrml::serial::put(out, value_); }

bool VrmlSFInt32::readSerialized(StreamReader& in) {
    // The value is read into a local, and value_ is replaced only if the reader has not failed, so
    // a truncated stream leaves the old value.
    const auto value = vrml::serial::get<std::int32_t>(in);
    if (in.failed()) return false;
    value_ = value;
    return true;
}
