// MFFloat, MFInt32, MFTime, MFVec2f, MFVec3f, MFColor and MFRotation: packed numeric values; natural
// host form one row per value (n x width) of the field's scalar class.
#include "vrml/VrmlMField.h"

#include "HostLayout.h"
#include "SerialScalar.h"
#include "ValueText.h"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <type_traits>

namespace {

template <typename T>
constexpr int naturalClass() {
    if constexpr (std::is_same_v<T, float>) return vrml::host::Single;
    else if constexpr (std::is_same_v<T, double>) return vrml::host::Double;
    else return vrml::host::Int32;
}

// Writes the values separated by sep, each one's scalars separated by spaces.
template <typename T, int Width>
void writeValues(std::ostream& os, const std::vector<T>& data, const char* sep) {
    for (std::size_t at = 0; at < data.size(); at += Width) {
        if (at) os << sep;
        for (int j = 0; j < Width; ++j) {
            if (j) os.put(' ');
            vrml::text::writeNumber(os, data[at + j]);
        }
    }
}

}  // namespace

template <typename T, int Width, VrmlField::VrmlFieldType Code>
std::ostream& VrmlMFNumeric<T, Width, Code>::print(std::ostream& os) const {
    os.put('[');
    writeValues<T, Width>(os, data_, ", ");
    return os.put(']');
}

template <typename T, int Width, VrmlField::VrmlFieldType Code>
std::ostream& VrmlMFNumeric<T, Width, Code>::toChain(std::ostream& os) const {
    os << size();
    if (!data_.empty()) os.put(' ');
    writeValues<T, Width>(os, data_, " ");
    return os;
}

template <typename T, int Width, VrmlField::VrmlFieldType Code>
bool VrmlMFNumeric<T, Width, Code>::equals(const VrmlField& other) const {
    if (other.fieldType() != Code) return false;
    const auto& that = static_cast<const VrmlMFNumeric&>(other).data_;
    // Bitwise, as for the single-value fields: equal exactly when the texts are equal.
    return that.size() == data_.size() && (data_.empty() || std::memcmp(that.data(), data_.data(), data_.size() * sizeof(T)) == 0);
}

template <typename T, int Width, VrmlField::VrmlFieldType Code>
void VrmlMFNumeric<T, Width, Code>::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = naturalClass<T>();
    *rows = size();
    *cols = Width;
}

template <typename T, int Width, VrmlField::VrmlFieldType Code>
bool VrmlMFNumeric<T, Width, Code>::getExtValue(int classId, void* dest) const {
    if (data_.empty()) return vrml::host::isNumeric(classId);
    if (!dest) return false;
    if constexpr (Width == 1) return vrml::host::writeFlat(data_.data(), data_.size(), classId, dest);
    else return vrml::host::writeRows<T, Width>(data_.data(), size(), classId, dest);
}

// Accepted: an n x Width matrix (one row per value); for Width > 1 also a row or column of
// n * Width numbers in value order; for Width 1 a row or a column. Any empty numeric or cell
// array empties the field.
template <typename T, int Width, VrmlField::VrmlFieldType Code>
bool VrmlMFNumeric<T, Width, Code>::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    std::size_t count = 0;
    if (!vrml::host::elementCount(rows, cols, count)) return false;
    if (count == 0) {
        if (!vrml::host::isNumeric(classId) && classId != vrml::host::Cell) return false;
        data_.clear();
        return true;
    }
    if (!data || !vrml::host::isNumeric(classId)) return false;
    std::vector<T> values(count);
    bool ok = false;
    if (Width > 1 && cols == static_cast<std::size_t>(Width)) {
        ok = vrml::host::readRows<T, Width>(classId, data, rows, values.data());
    } else if (vrml::host::isVectorShape(rows, cols) && count % Width == 0) {
        ok = vrml::host::readFlat(classId, data, count, values.data());
    }
    if (!ok) return false;
    data_ = std::move(values);
    return true;
}

template <typename T, int Width, VrmlField::VrmlFieldType Code>
void VrmlMFNumeric<T, Width, Code>::serialize(StreamWriter& out) const {
    if (size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a field of more than 2^32 values has no stream form");
    out.WriteUInt32(static_cast<std::uint32_t>(size()));
    for (T v : data_) vrml::serial::put(out, v);
}

template <typename T, int Width, VrmlField::VrmlFieldType Code>
bool VrmlMFNumeric<T, Width, Code>::readSerialized(StreamReader& in) {
    const std::uint32_t count = in.ReadCount(Width * sizeof(T));
    if (in.failed()) return false;
    std::vector<T> values(static_cast<std::size_t>(count) * Width);
    for (T& v : values) v = vrml::serial::get<T>(in);
    if (in.failed()) return false;
    data_ = std::move(values);
    return true;
}

template class VrmlMFNumeric<float, 1, VrmlField::MFFLOAT>;
template class VrmlMFNumeric<std::int32_t, 1, VrmlField::MFINT32>;
template class VrmlMFNumeric<double, 1, VrmlField::MFTIME>;
template class VrmlMFNumeric<float, 2, VrmlField::MFVEC2F>;
template class VrmlMFNumeric<float, 3, VrmlField::MFVEC3F>;
template class VrmlMFNumeric<float, 3, VrmlField::MFCOLOR>;
template class VrmlMFNumeric<float, 4, VrmlField::MFROTATION>;
