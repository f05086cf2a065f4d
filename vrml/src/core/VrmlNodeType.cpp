// Node type interfaces: the table of entries and the name lookups the parser, events and host use.
#include "vrml/VrmlNodeType.h"

#include "vrml/VrmlNode.h"
#include "vrml/VrmlProtoDefinition.h"

#include <stdexcept>

namespace {

// These form the implicit event names of an exposed field x: set_x for input and x_changed for
// output.
constexpr std::string_view kSetPrefix = "set_";
constexpr std::string_view kChangedSuffix = "_changed";

// These are the access kinds that carry a value and can be set as fields.
bool isFieldAccess(VrmlNodeType::Access access) {
    return access == VrmlNodeType::Access::Field || access == VrmlNodeType::Access::ExposedField;
}

}  // namespace

// The factory may be empty, in which case newNode returns nullptr.
VrmlNodeType::VrmlNodeType(std::string name, Factory factory)
    : name_(std::move(name)), factory_(std::move(factory)) {}

VrmlNodeType::~VrmlNodeType() = default;

void VrmlNodeType::addEventIn(std::string name, VrmlField::VrmlFieldType type) {
    // An eventIn holds no value, so both value slots stay null.
    entries_.push_back({Access::EventIn, std::move(name), type, nullptr, nullptr});
}

namespace {

// A supplied value of the wrong type is dropped and replaced by the type's empty value. A type
// code that create does not know throws, so a bad type fails when it is declared.
std::shared_ptr<const VrmlField> defaultOrEmpty(VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> value) {
    if (value && value->fieldType() == type) return std::shared_ptr<const VrmlField>(std::move(value));
    std::unique_ptr<VrmlField> empty = VrmlField::create(type);
    if (!empty) throw std::invalid_argument("unknown field type code");
    return std::shared_ptr<const VrmlField>(std::move(empty));
}

}  // namespace

void VrmlNodeType::addEventOut(std::string name, VrmlField::VrmlFieldType type) {
    // An eventOut has no declared default, but one of its value slots still gets an empty value of
    // its type.
    entries_.push_back({Access::EventOut, std::move(name), type, nullptr, defaultOrEmpty(type, nullptr)});
}

void VrmlNodeType::addField(std::string name, VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> defaultValue) {
    auto value = defaultOrEmpty(type, std::move(defaultValue));
    // Both value slots share one immutable object. setDefaultValue later replaces both together.
    entries_.push_back({Access::Field, std::move(name), type, value, value});
}

void VrmlNodeType::addExposedField(std::string name, VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> defaultValue) {
    auto value = defaultOrEmpty(type, std::move(defaultValue));
    entries_.push_back({Access::ExposedField, std::move(name), type, value, value});
}

// EventIn entries come first in declaration order, then exposed fields, since those accept events
// too. The pointers refer into entries_ and dangle after a later add grows the vector.
std::vector<const VrmlNodeType::Entry*> VrmlNodeType::eventIns() const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries_)
        if (e.access == Access::EventIn) out.push_back(&e);
    for (const Entry& e : entries_)
        if (e.access == Access::ExposedField) out.push_back(&e);
    return out;
}

std::vector<const VrmlNodeType::Entry*> VrmlNodeType::fields() const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries_)
        if (isFieldAccess(e.access)) out.push_back(&e);
    return out;
}

// Same order rule as eventIns: plain eventOuts first, then exposed fields, which also send.
std::vector<const VrmlNodeType::Entry*> VrmlNodeType::eventOuts() const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries_)
        if (e.access == Access::EventOut) out.push_back(&e);
    for (const Entry& e : entries_)
        if (e.access == Access::ExposedField) out.push_back(&e);
    return out;
}

// Exact-name linear search where the first match wins. The result is the entry's position, which
// nodes use as their slot index, and -1 means absent.
int VrmlNodeType::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return -1;
}

const VrmlNodeType::Entry* VrmlNodeType::findEntry(std::string_view name) const {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &entries_[i];
}

// The exact name is tried first. Otherwise set_x resolves to exposedField x. Example:
// "set_translation" becomes fieldIndex("translation") and is returned only if that entry is
// exposed. A bare "set_" fails the length check.
int VrmlNodeType::eventInIndex(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i >= 0) {
        const Access a = entries_[i].access;
        if (a == Access::EventIn || a == Access::ExposedField) return i;
    }
    if (name.size() > kSetPrefix.size() && name.starts_with(kSetPrefix)) {
        const int j = fieldIndex(name.substr(kSetPrefix.size()));
        if (j >= 0 && entries_[j].access == Access::ExposedField) return j;
    }
    return -1;
}

// Example: "translation_changed" drops its 8-character suffix and looks up "translation", which
// must be an exposedField.
int VrmlNodeType::eventOutIndex(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i >= 0) {
        const Access a = entries_[i].access;
        if (a == Access::EventOut || a == Access::ExposedField) return i;
    }
    if (name.size() > kChangedSuffix.size() && name.ends_with(kChangedSuffix)) {
        const int j = fieldIndex(name.substr(0, name.size() - kChangedSuffix.size()));
        if (j >= 0 && entries_[j].access == Access::ExposedField) return j;
    }
    return -1;
}

int VrmlNodeType::hasEventIn(std::string_view name) const {
    const int i = eventInIndex(name);
    // These lookups return the type code, with 0 standing for no match, so callers can also use
    // the result as a boolean.
    return i < 0 ? 0 : entries_[i].type;
}

int VrmlNodeType::hasEventOut(std::string_view name) const {
    const int i = eventOutIndex(name);
    return i < 0 ? 0 : entries_[i].type;
}

// Only exact names match here, never the set_ or _changed forms.
int VrmlNodeType::hasField(std::string_view name) const {
    const Entry* e = findEntry(name);
    return e && isFieldAccess(e->access) ? e->type : 0;
}

int VrmlNodeType::hasExposedField(std::string_view name) const {
    const Entry* e = findEntry(name);
    return e && e->access == Access::ExposedField ? e->type : 0;
}

int VrmlNodeType::hasInterface(std::string_view name) const {
    const Entry* e = findEntry(name);
    return e ? e->type : 0;
}

const VrmlField* VrmlNodeType::defaultValue(std::string_view name) const {
    const Entry* e = findEntry(name);
    return e ? e->defaultValue.get() : nullptr;
}

bool VrmlNodeType::setDefaultValue(std::string_view name, std::unique_ptr<VrmlField> value) {
    const int i = fieldIndex(name);
    // An unknown name, a null value, an event entry or a mismatched type returns false and leaves
    // the entry unchanged.
    if (i < 0 || !value || !isFieldAccess(entries_[i].access) || value->fieldType() != entries_[i].type) return false;
    entries_[i].defaultValue = std::shared_ptr<const VrmlField>(std::move(value));
    entries_[i].initialValue = entries_[i].defaultValue;
    return true;
}

const char* VrmlNodeType::accessName(Access access) {
    switch (access) {
    case Access::EventIn: return "eventIn";
    case Access::ExposedField: return "exposedField";
    case Access::Field: return "field";
    case Access::EventOut: return "eventOut";
    }
    // A value outside the enum gives an empty string.
    return "";
}

VrmlNodePtr VrmlNodeType::newNode(VrmlScene* scene) const {
    if (!factory_) return nullptr;
    return factory_(*this, scene);
}

void VrmlNodeType::setProtoDefinition(std::shared_ptr<VrmlProtoDefinition> definition) {
    proto_ = std::move(definition);
}
