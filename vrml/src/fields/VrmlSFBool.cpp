// SFBool: TRUE or FALSE; natural host form a 1x1 logical, also given as the text "TRUE"/"FALSE".
#include "vrml/VrmlSField.h"

#include "HostClass.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <strings.h>

namespace {

const char* boolText(bool value) { return value ? "TRUE" : "FALSE"; }

// A host number stands for a truth value only when it is exactly 0 or 1.
bool boolFromNumber(int classId, const void* data, bool& out) {
    return vrml::host::visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        const H v = *static_cast<const H*>(data);
        if (v != H(0) && v != H(1)) return false;
        out = v == H(1);
        return true;
    });
}

}  // namespace

std::unique_ptr<VrmlField> VrmlSFBool::clone() const { return std::make_unique<VrmlSFBool>(*this); }

std::ostream& VrmlSFBool::print(std::ostream& os) const { return os << boolText(value_); }

std::ostream& VrmlSFBool::toChain(std::ostream& os) const { return print(os); }

bool VrmlSFBool::equals(const VrmlField& other) const {
    return other.fieldType() == fieldType() && static_cast<const VrmlSFBool&>(other).value_ == value_;
}

void VrmlSFBool::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Logical;
    *rows = 1;
    *cols = 1;
}

bool VrmlSFBool::getExtValue(int classId, void* dest) const {
    if (!dest) return false;
    switch (classId) {
    case vrml::host::Logical: *static_cast<bool*>(dest) = value_; return true;
    case vrml::host::Char: *static_cast<const char**>(dest) = boolText(value_); return true;
    default: return vrml::host::visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        *static_cast<H*>(dest) = value_ ? H(1) : H(0);
        return true;
    });
    }
}

bool VrmlSFBool::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    if (!data) return false;
    bool value = false;
    if (classId == vrml::host::Char) {
        // The text a logical-as-char read gives back, in any letter case.
        const char* text = static_cast<const char*>(data);
        if (strcasecmp(text, "TRUE") == 0) value = true;
        else if (strcasecmp(text, "FALSE") == 0) value = false;
        else return false;
    } else {
        std::size_t count = 0;
        if (!vrml::host::elementCount(rows, cols, count) || count != 1) return false;
        if (classId == vrml::host::Logical) {
            // Read the byte, not a bool: a host logical byte other than 0/1 must not be UB here.
            value = *static_cast<const std::uint8_t*>(data) != 0;
        } else if (!boolFromNumber(classId, data, value)) {
            return false;
        }
    }
    value_ = value;
    return true;
}

void VrmlSFBool::serialize(StreamWriter& out) const { out.WriteBool(value_); }

bool VrmlSFBool::readSerialized(StreamReader& in) {
    const int byte = in.ReadByte();
    if (in.failed()) return false;
    if (byte > 1) {
        in.markFailed();
        return false;
    }
    value_ = byte == 1;
    return true;
}
