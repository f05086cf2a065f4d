// PROTO instances: a private copy of the body per instance, wired to the interface by IS.
#include "vrml/VrmlNodeProto.h"

#include "vrml/VrmlProtoDefinition.h"

#include "NodeRelease.h"

#include <algorithm>

// The body's copies belong to this instance and are released with it.
VrmlNodeProto::VrmlNodeProto(const VrmlNodeType& type, VrmlScene* scene) : VrmlNode(type, scene) {}

VrmlNodeProto::~VrmlNodeProto() { vrml::detail::releaseNodes(body_); }

// Every node made through the type's factory is instantiated at once, so a new instance already
// has its own body copy and its IS links wired before the caller sees it.
VrmlNodeType::Factory VrmlNodeProto::factory() {
    return [](const VrmlNodeType& type, VrmlScene* scene) -> VrmlNodePtr {
        auto instance = std::make_shared<VrmlNodeProto>(type, scene);
        instance->instantiate();
        return instance;
    };
}

// Linear search over the per-interface groups. The returned pointer stays valid only until
// targets_ changes, and instantiate clears it. nullptr means the interface has no IS link.
const std::vector<VrmlNodeProto::Target>* VrmlNodeProto::targetsOf(const std::string& interfaceName) const {
    for (const auto& [name, targets] : targets_)
        if (name == interfaceName) return &targets;
    return nullptr;
}

void VrmlNodeProto::instantiate() {
    const VrmlProtoDefinition* def = definition();
    // All three lists are reset first, so calling instantiate again rebuilds the wiring from
    // scratch instead of adding to it.
    body_.clear();
    targets_.clear();
    forwardsBack_.clear();
    // The definition is flagged while its body is being cloned. A nested instance of the same
    // PROTO sees the flag and stays empty, which stops the cloning from recursing without end.
    if (!def || def->isInstantiating()) return;   // a PROTO inside its own body stays empty

    // Maps each template node to its copy. cloneTree fills it, and both the route copying and the
    // IS lookup below read it.
    CloneMap map;
    def->setInstantiating(true);
    try {
        for (const VrmlNodePtr& root : def->bodyRoots())
            if (root)
                if (VrmlNodePtr copy = root->cloneTree(map, scene())) body_.push_back(std::move(copy));
    } catch (...) {
        // The flag must be cleared on failure too. Otherwise every later instance of this PROTO
        // would come out empty.
        def->setInstantiating(false);
        throw;
    }
    def->setInstantiating(false);
    // Routes are copied only after the whole body is cloned, so map already holds every copy.
    VrmlNode::cloneRoutes(map);

    // The instance must be owned by a shared_ptr, which the factory's make_shared ensures. The
    // body nodes forward their events back to it.
    const VrmlNodePtr self = shared_from_this();
    const auto& entries = nodeType().entries();
    for (const VrmlProtoDefinition::IsMapping& m : def->isMappings()) {
        auto it = map.find(m.bodyNode.get());
        const int index = nodeType().fieldIndex(m.protoInterfaceName);
        // A mapping is skipped silently when its body node was not copied from the roots or when
        // its interface name is not a slot of this instance.
        if (it == map.end() || !hasSlot(index)) continue;
        const VrmlNodePtr& bodyNode = it->second;
        const VrmlNodeType::Entry& entry = entries[index];
        // Targets are grouped by interface name in first-seen order. Several body fields may be
        // IS'd to the same interface.
        auto slot = std::find_if(targets_.begin(), targets_.end(), [&](const auto& t) { return t.first == entry.name; });
        if (slot == targets_.end()) {
            targets_.emplace_back(entry.name, std::vector<Target>{});
            slot = std::prev(targets_.end());
        }
        slot->second.push_back(Target{bodyNode, m.bodyFieldOrEvent});
        const bool hasValue = entry.access == Access::Field || entry.access == Access::ExposedField;
        // field and exposedField interfaces carry a value, so the body field starts with this
        // instance's current value.
        if (hasValue && bodyNode->hasField(m.bodyFieldOrEvent)) bodyNode->setField(m.bodyFieldOrEvent, *valueAt(index));
        const bool sends = entry.access == Access::EventOut || entry.access == Access::ExposedField;
        // eventOut and exposedField interfaces pass the body's output back out through forwardOut.
        // forwardsBack_ records the name so exposedFieldIn can tell that the body will answer.
        if (sends && bodyNode->hasEventOut(m.bodyFieldOrEvent)) {
            bodyNode->addForward(m.bodyFieldOrEvent, self, entry.name);
            forwardsBack_.push_back(entry.name);
        }
    }
    // The body roots become children only after the IS wiring is complete.
    for (const VrmlNodePtr& root : body_) attachChild(root);
}

bool VrmlNodeProto::setField(std::string_view fieldName, const VrmlField& value) {
    // A value the base rejects never reaches the body. When the base accepts it, the stored value
    // is copied into each live target that has that field.
    if (!VrmlNode::setField(fieldName, value)) return false;
    if (const auto* targets = targetsOf(std::string(fieldName))) {
        const int index = nodeType().fieldIndex(fieldName);
        for (const Target& t : *targets)
            if (VrmlNodePtr n = t.node.lock(); n && n->hasField(t.name)) n->setField(t.name, *valueAt(index));
    }
    return true;
}

void VrmlNodeProto::exposedFieldIn(int index, double timeStamp, const VrmlField& value) {
    const std::string& name = nodeType().entries()[index].name;
    const auto* targets = targetsOf(name);
    // Example: interface translation IS'd to a Transform's exposed translation. Here forwardsBack_
    // holds "translation", so the value is only stored. The single translation_changed comes from
    // the Transform through forwardOut, which avoids sending it twice.
    const bool answered = std::find(forwardsBack_.begin(), forwardsBack_.end(), name) != forwardsBack_.end();
    if (!targets || !answered) {
        VrmlNode::exposedFieldIn(index, timeStamp, value);   // stores and sends x_changed itself
    } else {
        storeValue(index, value);   // the body's x_changed comes back through forwardOut
    }
    // The body targets receive the event in both branches. Targets whose node has died are
    // skipped.
    if (targets)
        for (const Target& t : *targets)
            if (VrmlNodePtr n = t.node.lock()) n->eventIn(timeStamp, t.name, value);
}

// A pure eventIn keeps no value. It is only relayed to the body, and with no IS link it is
// dropped.
void VrmlNodeProto::pureEventIn(int index, double timeStamp, const VrmlField& value) {
    if (const auto* targets = targetsOf(nodeType().entries()[index].name))
        for (const Target& t : *targets)
            if (VrmlNodePtr n = t.node.lock()) n->eventIn(timeStamp, t.name, value);
}

void VrmlNodeProto::forwardOut(double timeStamp, const std::string& interfaceName, const VrmlField& value) {
    const int index = nodeType().fieldIndex(interfaceName);
    // Events from the body with an unknown name or a mismatched type are dropped. An exposedField
    // also stores the value, so reading the field matches what was sent.
    if (!hasSlot(index) || value.fieldType() != nodeType().entries()[index].type) return;
    if (nodeType().entries()[index].access == Access::ExposedField) storeValue(index, value);
    emit(index, timeStamp, value);
}

void VrmlNodeProto::removeFromScene() {
    VrmlNode::removeFromScene();
}

VrmlNodePtr VrmlNodeProto::cloneNode(VrmlScene* scene) const {
    return VrmlNode::cloneNode(scene);   // the type's factory builds a fresh body; setField feeds it
}
