// SFColor, SFVec2f, SFVec3f and SFRotation: a fixed number of floats; natural host form a 1xN single row.
#include "vrml/VrmlSField.h"

#include "HostLayout.h"
#include "SerialScalar.h"
#include "ValueText.h"

#include <ostream>

// Prints the N components separated by single spaces, so an SFVec3f of 1, 2.5 and 3 prints as "1
// 2.5 3".
template <int N, VrmlField::VrmlFieldType Code>
std::ostream& VrmlSFFloats<N, Code>::print(std::ostream& os) const {
    for (int i = 0; i < N; ++i) {
        if (i) os.put(' ');
        vrml::text::writeNumber(os, value_[i]);
    }
    return os;
}

template <int N, VrmlField::VrmlFieldType Code>
std::ostream& VrmlSFFloats<N, Code>::toChain(std::ostream& os) const {
    return print(os);
}

template <int N, VrmlField::VrmlFieldType Code>
bool VrmlSFFloats<N, Code>::equals(const VrmlField& other) const {
    // Comparing codes rather than N keeps an SFColor from equalling an SFVec3f, though both hold 3
    // floats.
    if (other.fieldType() != Code) return false;
    const auto& that = static_cast<const VrmlSFFloats&>(other).value_;
    for (int i = 0; i < N; ++i)
        if (!vrml::serial::sameValue(value_[i], that[i])) return false;
    return true;
}

template <int N, VrmlField::VrmlFieldType Code>
void VrmlSFFloats<N, Code>::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Single;
    *rows = 1;
    *cols = N;
}

template <int N, VrmlField::VrmlFieldType Code>
bool VrmlSFFloats<N, Code>::getExtValue(int classId, void* dest) const {
    return dest && vrml::host::writeFlat(value_.data(), N, classId, dest);
}

// A vector of N numbers as a row or a column.
template <int N, VrmlField::VrmlFieldType Code>
bool VrmlSFFloats<N, Code>::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    // Only a 1xN or Nx1 shape is accepted: SFVec2f takes 1x2 or 2x1 and rejects 2x2 or 1x3.
    if (!data || !((rows == 1 && cols == N) || (rows == N && cols == 1))) return false;
    // Reads into a temporary so that a failed conversion leaves value_ untouched.
    std::array<float, N> value{};
    if (!vrml::host::readFlat(classId, data, N, value.data())) return false;
    value_ = value;
    return true;
}

template <int N, VrmlField::VrmlFieldType Code>
void VrmlSFFloats<N, Code>::serialize(StreamWriter& out) const {
    // Writes just the N floats, with no count or type prefix; the reader relies on the field type
    // to know N.
    for (float v : value_) out.WriteFloat(v);
}

template <int N, VrmlField::VrmlFieldType Code>
bool VrmlSFFloats<N, Code>::readSerialized(StreamReader& in) {
    std::array<float, N> value{};
    // All N reads run before a single failure check, which covers a short stream at any of them.
    for (float& v : value) v = in.ReadFloat();
    if (in.failed()) return false;
    value_ = value;
    return true;
}

// The template's members are defined only in this file, so these four instantiations are the ones
// other files can link against.
template class VrmlSFFloats<3, VrmlField::SFCOLOR>;
template class VrmlSFFloats<2, VrmlField::SFVEC2F>;
template class VrmlSFFloats<3, VrmlField::SFVEC3F>;
template class VrmlSFFloats<4, VrmlField::SFROTATION>;
