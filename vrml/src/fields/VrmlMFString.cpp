// MFString: a list of UTF-8 texts; natural host form an n x 1 cell of char rows.
#include "vrml/VrmlMField.h"

#include "HostClass.h"
#include "Utf8Text.h"
#include "ValueText.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <limits>
#include <ostream>
#include <stdexcept>

void VrmlMFString::set(std::vector<std::string> values) {
    values_ = std::move(values);
    pointers_.clear();
}

std::unique_ptr<VrmlField> VrmlMFString::clone() const { return std::make_unique<VrmlMFString>(values_); }

std::ostream& VrmlMFString::print(std::ostream& os) const {
    os.put('[');
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (i) os << ", ";
        vrml::text::writeVrmlString(os, values_[i]);
    }
    return os.put(']');
}

std::ostream& VrmlMFString::toChain(std::ostream& os) const {
    os << values_.size();
    for (const std::string& value : values_) {
        os.put(' ');
        vrml::text::writeChainString(os, value);
    }
    return os;
}

bool VrmlMFString::equals(const VrmlField& other) const {
    return other.fieldType() == MFSTRING && static_cast<const VrmlMFString&>(other).values_ == values_;
}

void VrmlMFString::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Cell;
    *rows = values_.size();
    *cols = 1;
}

bool VrmlMFString::getExtValue(int classId, void* dest) const {
    if (!dest || classId != vrml::host::Cell) return false;
    pointers_.clear();
    pointers_.reserve(values_.size());
    for (const std::string& value : values_) pointers_.push_back(value.c_str());
    *static_cast<const char* const**>(dest) = pointers_.data();
    return true;
}

// A cell of texts of any shape (element order), one char text as a one-element list, or any empty
// cell or numeric array as the empty list.
bool VrmlMFString::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    // Every text must be UTF-8: a world saved with one that is not could not be read back.
    if (classId == vrml::host::Char) {
        if (!data || !vrml::detail::isValidUtf8(static_cast<const char*>(data))) return false;
        set({std::string(static_cast<const char*>(data))});
        return true;
    }
    std::size_t count = 0;
    if (!vrml::host::elementCount(rows, cols, count)) return false;
    if (count == 0) {
        if (classId != vrml::host::Cell && !vrml::host::isNumeric(classId)) return false;
        set({});
        return true;
    }
    if (classId != vrml::host::Cell || !data) return false;
    const char* const* texts = static_cast<const char* const*>(data);
    std::vector<std::string> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!texts[i] || !vrml::detail::isValidUtf8(texts[i])) return false;
        values.emplace_back(texts[i]);
    }
    set(std::move(values));
    return true;
}

void VrmlMFString::serialize(StreamWriter& out) const {
    if (values_.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a field of more than 2^32 values has no stream form");
    out.WriteUInt32(static_cast<std::uint32_t>(values_.size()));
    for (const std::string& value : values_) out.WriteString(std::string_view(value));
}

bool VrmlMFString::readSerialized(StreamReader& in) {
    // Every text takes at least its 4-byte length, which bounds the count before reserving.
    const std::uint32_t count = in.ReadCount(4);
    if (in.failed()) return false;
    std::vector<std::string> values;
    values.reserve(count);
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        values.push_back(in.ReadString());
        // Texts end at their first NUL everywhere else (host texts, C strings): one inside is malformed,
        // and so is one that is not UTF-8.
        if (values.back().find('\0') != std::string::npos || !vrml::detail::isValidUtf8(values.back())) in.markFailed();
    }
    if (in.failed()) return false;
    set(std::move(values));
    return true;
}
