// SFTime: one time in seconds (double); natural host form a 1x1 double array.
#include "vrml/VrmlSField.h"

#include "ScalarField.h"
#include "SerialScalar.h"
#include "ValueText.h"

#include <ostream>

std::unique_ptr<VrmlField> VrmlSFTime::clone() const { return std::make_unique<VrmlSFTime>(*this); }

// A time prints through the same number writer as SFInt32, as bare seconds.
std::ostream& VrmlSFTime::print(std::ostream& os) const {
    vrml::text::writeNumber(os, value_);
    return os;
}

// A time's chain form is the same text that print writes.
std::ostream& VrmlSFTime::toChain(std::ostream& os) const { return print(os); }

bool VrmlSFTime::equals(const VrmlField& other) const {
    // fieldType is checked first, so the cast is reached only for another SFTime; the comparison
    // itself is left to sameValue.
    return other.fieldType() == fieldType() && vrml::serial::sameValue(value_, static_cast<const VrmlSFTime&>(other).value_);
}

// The reported shape is always a 1x1 Double array.
void VrmlSFTime::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Double;
    *rows = 1;
    *cols = 1;
}

bool VrmlSFTime::getExtValue(int classId, void* dest) const { return vrml::host::writeScalar(value_, classId, dest); }

bool VrmlSFTime::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    // Host input is accepted or refused by readScalar; value_ is handed to it as the destination.
    return vrml::host::readScalar(classId, rows, cols, data, value_);
}

void VrmlSFTime::serialize(StreamWriter& out) const { vrml::serial::put(out, value_); }

bool VrmlSFTime::readSerialized(StreamReader& in) {
    // The double is read into a local and kept only if the stream did not fail, so a short read
    // leaves value_ as it was.
    const auto value = vrml::serial::get<double>(in);
    if (in.failed()) return false;
    value_ = value;
    return true;
}
