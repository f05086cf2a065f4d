// Script nodes: the author's interface declarations, their values and the events they receive.
#include "vrml/VrmlNodeScript.h"

#include "../../core/NodeGraph.h"

VrmlNodeScript::VrmlNodeScript(const VrmlNodeType& type, VrmlScene* scene) : VrmlNode(type, scene) {}

VrmlNodeScript::~VrmlNodeScript() = default;

int VrmlNodeScript::findDeclared(std::string_view name) const {
    for (std::size_t i = 0; i < declared_.size(); ++i)
        if (declared_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool VrmlNodeScript::declare(VrmlNodeType::Access access, std::string name, VrmlField::VrmlFieldType type,
                             std::unique_ptr<VrmlField> value) {
    if (name.empty() || findDeclared(name) >= 0 || nodeType().hasInterface(name)) return false;
    std::unique_ptr<VrmlField> initial = VrmlField::create(type);
    if (!initial) return false;
    if (value && value->fieldType() == type) initial = std::move(value);
    std::shared_ptr<const VrmlField> declaredDefault;
    if (access == VrmlNodeType::Access::Field) declaredDefault = initial->clone();
    vrml::detail::adoptNodeValue(*initial, this);
    declared_.push_back({access, std::move(name), type, std::move(declaredDefault), nullptr});
    values_.push_back(access == VrmlNodeType::Access::EventIn ? nullptr : std::move(initial));
    eventInCounts_.push_back(0);
    if (access == VrmlNodeType::Access::Field)
        vrml::detail::forEachNodeIn(*values_.back(), [this](const VrmlNodePtr& child) { attachChild(child); });
    return true;
}

bool VrmlNodeScript::addEventIn(std::string name, VrmlField::VrmlFieldType type) {
    return declare(VrmlNodeType::Access::EventIn, std::move(name), type, nullptr);
}

bool VrmlNodeScript::addEventOut(std::string name, VrmlField::VrmlFieldType type) {
    return declare(VrmlNodeType::Access::EventOut, std::move(name), type, nullptr);
}

bool VrmlNodeScript::addField(std::string name, VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> value) {
    return declare(VrmlNodeType::Access::Field, std::move(name), type, std::move(value));
}

namespace {

std::vector<const VrmlNodeType::Entry*> ofAccess(const std::vector<VrmlNodeType::Entry>& entries, VrmlNodeType::Access a) {
    std::vector<const VrmlNodeType::Entry*> out;
    for (const auto& e : entries)
        if (e.access == a) out.push_back(&e);
    return out;
}

}  // namespace

std::vector<const VrmlNodeScript::Entry*> VrmlNodeScript::scriptEventIns() const {
    return ofAccess(declared_, VrmlNodeType::Access::EventIn);
}
std::vector<const VrmlNodeScript::Entry*> VrmlNodeScript::scriptFields() const {
    return ofAccess(declared_, VrmlNodeType::Access::Field);
}
std::vector<const VrmlNodeScript::Entry*> VrmlNodeScript::scriptEventOuts() const {
    return ofAccess(declared_, VrmlNodeType::Access::EventOut);
}

const VrmlField* VrmlNodeScript::scriptValue(std::string_view name) const {
    const int i = findDeclared(name);
    return i < 0 ? nullptr : values_[i].get();
}

int VrmlNodeScript::eventInCount(std::string_view name) const {
    const int i = findDeclared(name);
    return i < 0 ? 0 : eventInCounts_[i];
}

int VrmlNodeScript::hasField(std::string_view fieldName) const {
    const int i = findDeclared(fieldName);
    if (i >= 0) return declared_[i].access == VrmlNodeType::Access::Field ? declared_[i].type : 0;
    return VrmlNode::hasField(fieldName);
}

int VrmlNodeScript::hasEventIn(std::string_view eventName) const {
    const int i = findDeclared(eventName);
    if (i >= 0) return declared_[i].access == VrmlNodeType::Access::EventIn ? declared_[i].type : 0;
    return VrmlNode::hasEventIn(eventName);
}

int VrmlNodeScript::hasEventOut(std::string_view eventName) const {
    const int i = findDeclared(eventName);
    if (i >= 0) return declared_[i].access == VrmlNodeType::Access::EventOut ? declared_[i].type : 0;
    return VrmlNode::hasEventOut(eventName);
}

const VrmlField* VrmlNodeScript::getEventOut(std::string_view eventName) const {
    const int i = findDeclared(eventName);
    if (i >= 0) return declared_[i].access == VrmlNodeType::Access::EventOut ? values_[i].get() : nullptr;
    return VrmlNode::getEventOut(eventName);
}

VrmlField* VrmlNodeScript::fieldByName(std::string_view fieldName) {
    const int i = findDeclared(fieldName);
    if (i >= 0) return declared_[i].access == VrmlNodeType::Access::Field ? values_[i].get() : nullptr;
    return VrmlNode::fieldByName(fieldName);
}

const VrmlField* VrmlNodeScript::fieldByName(std::string_view fieldName) const {
    const int i = findDeclared(fieldName);
    if (i >= 0) return declared_[i].access == VrmlNodeType::Access::Field ? values_[i].get() : nullptr;
    return VrmlNode::fieldByName(fieldName);
}

bool VrmlNodeScript::setField(std::string_view fieldName, const VrmlField& value) {
    const int i = findDeclared(fieldName);
    if (i < 0) return VrmlNode::setField(fieldName, value);
    // Fields take values; eventOuts too, so that an eventOut's value can be set before it is sent.
    if (declared_[i].access == VrmlNodeType::Access::EventIn || value.fieldType() != declared_[i].type) return false;
    if (&value != values_[i].get()) {
        values_[i] = value.clone();
        vrml::detail::adoptNodeValue(*values_[i], this);
    }
    vrml::detail::forEachNodeIn(*values_[i], [this](const VrmlNodePtr& child) { attachChild(child); });
    return true;
}

void VrmlNodeScript::eventIn(double timeStamp, std::string_view eventName, const VrmlField& value) {
    const int i = findDeclared(eventName);
    if (i < 0) {
        VrmlNode::eventIn(timeStamp, eventName, value);
        return;
    }
    if (declared_[i].access != VrmlNodeType::Access::EventIn || value.fieldType() != declared_[i].type) return;
    // The script's code is not run; the event is kept so that its value and arrival can be read.
    values_[i] = value.clone();
    vrml::detail::adoptNodeValue(*values_[i], this);
    ++eventInCounts_[i];
}

void VrmlNodeScript::forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const {
    VrmlNode::forEachChild(fn);
    for (std::size_t i = 0; i < declared_.size(); ++i)
        if (declared_[i].access == VrmlNodeType::Access::Field && values_[i]) vrml::detail::forEachNodeInPlace(*values_[i], fn);
}

void VrmlNodeScript::replaceChildren(const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace) {
    VrmlNode::replaceChildren(replace);
    for (std::size_t i = 0; i < declared_.size(); ++i) {
        if (declared_[i].access != VrmlNodeType::Access::Field || !values_[i]) continue;
        if (std::unique_ptr<VrmlField> replaced = vrml::detail::mapNodes(*values_[i], replace))
            setField(declared_[i].name, *replaced);
    }
}

VrmlNodePtr VrmlNodeScript::cloneNode(VrmlScene* scene) const {
    VrmlNodePtr copy = VrmlNode::cloneNode(scene);
    auto* script = copy ? copy->toScript() : nullptr;
    if (!script) return copy;
    for (std::size_t i = 0; i < declared_.size(); ++i) {
        const Entry& e = declared_[i];
        switch (e.access) {
        case VrmlNodeType::Access::EventIn: script->addEventIn(e.name, e.type); break;
        case VrmlNodeType::Access::EventOut: script->addEventOut(e.name, e.type); break;
        default: script->addField(e.name, e.type, values_[i] ? values_[i]->clone() : nullptr); break;
        }
    }
    return copy;
}
