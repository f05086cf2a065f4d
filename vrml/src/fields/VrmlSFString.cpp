// SFString: one UTF-8 text; natural host form a char row.
#include "vrml/VrmlSField.h"

#include "HostClass.h"
#include "Utf8Text.h"
#include "ValueText.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <ostream>

std::unique_ptr<VrmlField> VrmlSFString::clone() const { return std::make_unique<VrmlSFString>(*this); }

std::ostream& VrmlSFString::print(std::ostream& os) const {
    vrml::text::writeVrmlString(os, value_);
    return os;
}

std::ostream& VrmlSFString::toChain(std::ostream& os) const {
    vrml::text::writeChainString(os, value_);
    return os;
}

bool VrmlSFString::equals(const VrmlField& other) const {
    return other.fieldType() == fieldType() && static_cast<const VrmlSFString&>(other).value_ == value_;
}

void VrmlSFString::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = vrml::host::Char;
    *rows = 1;
    *cols = value_.size();
}

bool VrmlSFString::getExtValue(int classId, void* dest) const {
    if (!dest || classId != vrml::host::Char) return false;
    *static_cast<const char**>(dest) = value_.c_str();
    return true;
}

bool VrmlSFString::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    if (!data) return false;
    // A text that is not UTF-8 would be saved into a world that then cannot be read back.
    if (classId == vrml::host::Char) {
        const char* text = static_cast<const char*>(data);
        if (!vrml::detail::isValidUtf8(text)) return false;
        value_ = text;
        return true;
    }
    // A cell holding exactly one text is taken as that text.
    std::size_t count = 0;
    if (classId != vrml::host::Cell || !vrml::host::elementCount(rows, cols, count) || count != 1) return false;
    const char* text = static_cast<const char* const*>(data)[0];
    if (!text || !vrml::detail::isValidUtf8(text)) return false;
    value_ = text;
    return true;
}

void VrmlSFString::serialize(StreamWriter& out) const { out.WriteString(std::string_view(value_)); }

bool VrmlSFString::readSerialized(StreamReader& in) {
    std::string value = in.ReadString();
    if (in.failed()) return false;
    // Texts end at their first NUL everywhere else (host texts, C strings): one inside is malformed,
    // and so is one that is not UTF-8.
    if (value.find('\0') != std::string::npos || !vrml::detail::isValidUtf8(value)) {
        in.markFailed();
        return false;
    }
    value_ = std::move(value);
    return true;
}
