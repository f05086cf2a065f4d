// Node basics: values from the type's table, field access, routes, event delivery, cloning.
#include "vrml/VrmlNode.h"

#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlScene.h"

#include "NodeGraph.h"

#include <algorithm>

namespace {

constexpr std::string_view kChangedSuffix = "_changed";

// A route leaving "x" or "x_changed" of an exposedField carries the events sent as "x_changed".
bool routeCarries(const std::string& routeFrom, std::string_view sent) {
    if (routeFrom == sent) return true;
    return sent.size() > kChangedSuffix.size() && sent.ends_with(kChangedSuffix) &&
           routeFrom.size() == sent.size() - kChangedSuffix.size() && sent.starts_with(routeFrom);
}

}  // namespace

struct VrmlNode::Links {
    std::vector<Forward> forwards;
    std::vector<VrmlNodeWeak> sources;  // nodes with routes into this one
};

VrmlNode::VrmlNode(const VrmlNodeType& type, VrmlScene* scene)
    : type_(type.shared_from_this()), scene_(scene) {
    const auto& entries = type.entries();
    values_.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VrmlNodeType::Entry& e = entries[i];
        switch (e.access) {
        case VrmlNodeType::Access::Field:
        case VrmlNodeType::Access::ExposedField:
            values_[i] = e.defaultValue ? e.defaultValue->clone() : VrmlField::create(e.type);
            break;
        case VrmlNodeType::Access::EventOut:
            values_[i] = VrmlField::create(e.type);
            break;
        case VrmlNodeType::Access::EventIn:
            break;
        }
        if (values_[i]) vrml::detail::adoptNodeValue(*values_[i], this);
    }
}

VrmlNode::~VrmlNode() = default;

void VrmlNode::setName(const std::string& name, VrmlNamespace* ns) {
    if (ns && !name_.empty()) ns->removeNodeName(*this);
    name_ = name;
    if (ns && !name_.empty()) ns->addNodeName(shared_from_this());
}

VrmlField* VrmlNode::fieldByName(std::string_view fieldName) {
    const int i = type_->fieldIndex(fieldName);
    if (!hasSlot(i)) return nullptr;
    const auto access = type_->entries()[i].access;
    if (access != VrmlNodeType::Access::Field && access != VrmlNodeType::Access::ExposedField) return nullptr;
    return values_[i].get();
}

VrmlField* VrmlNode::getField(std::string_view fieldName) { return fieldByName(fieldName); }

const VrmlField* VrmlNode::getField(std::string_view fieldName) const {
    return const_cast<VrmlNode*>(this)->fieldByName(fieldName);
}

int VrmlNode::hasField(std::string_view fieldName) const { return type_->hasField(fieldName); }
int VrmlNode::hasEventIn(std::string_view eventName) const { return type_->hasEventIn(eventName); }
int VrmlNode::hasEventOut(std::string_view eventName) const { return type_->hasEventOut(eventName); }

const VrmlField* VrmlNode::getEventOut(std::string_view eventName) const {
    const int i = type_->eventOutIndex(eventName);
    return hasSlot(i) ? values_[i].get() : nullptr;
}

bool VrmlNode::setField(std::string_view fieldName, const VrmlField& value) {
    const int i = type_->fieldIndex(fieldName);
    if (!hasSlot(i)) return false;
    const auto& e = type_->entries()[i];
    if (e.access != VrmlNodeType::Access::Field && e.access != VrmlNodeType::Access::ExposedField) return false;
    if (value.fieldType() != e.type) return false;
    storeValue(i, value);
    return true;
}

void VrmlNode::storeValue(int index, const VrmlField& value) {
    if (&value != values_[index].get()) {   // else changed in place (host writes through getField)
        values_[index] = value.clone();
        vrml::detail::adoptNodeValue(*values_[index], this);
    }
    vrml::detail::forEachNodeIn(*values_[index], [this](const VrmlNodePtr& child) { attachChild(child); });
    onFieldChanged(index);
}

void VrmlNode::eventIn(double timeStamp, std::string_view eventName, const VrmlField& value) {
    const int i = type_->eventInIndex(eventName);
    if (!hasSlot(i)) return;
    const auto& e = type_->entries()[i];
    if (value.fieldType() != e.type) return;
    if (e.access == VrmlNodeType::Access::ExposedField)
        exposedFieldIn(i, timeStamp, value);
    else
        pureEventIn(i, timeStamp, value);
}

void VrmlNode::exposedFieldIn(int index, double timeStamp, const VrmlField& value) {
    if (!vrml::detail::nodeValueFits(value, *this)) return;   // would make this node its own child
    storeValue(index, value);
    setModified();
    emit(index, timeStamp, *values_[index]);
}

void VrmlNode::emit(int index, double timeStamp, const VrmlField& value) {
    const auto& e = type_->entries()[index];
    if (e.access == VrmlNodeType::Access::EventOut) {
        if (&value != values_[index].get() && value.fieldType() == e.type) {
            values_[index] = value.clone();
            vrml::detail::adoptNodeValue(*values_[index], this);
        }
        sendAlongRoutes(timeStamp, e.name, value);
    } else if (e.access == VrmlNodeType::Access::ExposedField) {
        if (routes_.empty() && !links_) return;
        sendAlongRoutes(timeStamp, e.name + std::string(kChangedSuffix), value);
    }
}

void VrmlNode::eventOut(double timeStamp, std::string_view eventName, const VrmlField& value) {
    const int i = type_->eventOutIndex(eventName);
    if (hasSlot(i)) {
        emit(i, timeStamp, value);
        return;
    }
    sendAlongRoutes(timeStamp, eventName, value);  // a Script's own eventOut
}

void VrmlNode::sendAlongRoutes(double timeStamp, std::string_view eventName, const VrmlField& value) {
    if (routes_.empty() && (!links_ || links_->forwards.empty())) return;
    VrmlEventEngine* engine = events();
    const bool started = engine && engine->beginCascade();
    const std::uint64_t cascade = engine ? engine->cascadeId() : 0;
    for (std::size_t r = 0; r < routes_.size(); ++r) {
        Route& route = routes_[r];
        if (!routeCarries(route.fromEventOut, eventName)) continue;
        if (route.carried && route.lastCascade == cascade && route.lastTime == timeStamp) continue;
        route.carried = true;
        route.lastCascade = cascade;
        route.lastTime = timeStamp;
        VrmlNodePtr target = route.toNode.lock();
        if (!target) continue;
        if (engine) {
            engine->deliver(timeStamp, target, route.toEventIn, value);
        } else {
            const std::string toEventIn = route.toEventIn;   // the handler may add routes here
            target->eventIn(timeStamp, toEventIn, value);
        }
    }
    if (links_) {
        for (std::size_t f = 0; f < links_->forwards.size(); ++f) {
            const Forward& forward = links_->forwards[f];
            if (!routeCarries(forward.fromEventOut, eventName)) continue;
            if (VrmlNodePtr instance = forward.instance.lock()) {
                const std::string interfaceName = forward.interfaceName;
                instance->forwardOut(timeStamp, interfaceName, value);
            }
        }
    }
    if (started) engine->endCascade();
}

void VrmlNode::addRoute(std::string_view fromEventOut, const VrmlNodePtr& toNode, std::string_view toEventIn) {
    if (!toNode) return;
    std::erase_if(routes_, [](const Route& r) { return r.toNode.expired(); });
    for (const Route& r : routes_)
        if (r.fromEventOut == fromEventOut && r.toEventIn == toEventIn && r.toNode.lock() == toNode) return;
    routes_.push_back(Route{std::string(fromEventOut), toNode, std::string(toEventIn)});
    toNode->noteRouteSource(this);
}

void VrmlNode::deleteRoute(std::string_view fromEventOut, const VrmlNode* toNode, std::string_view toEventIn) {
    std::erase_if(routes_, [&](const Route& r) {
        return r.toNode.expired() ||
               (r.fromEventOut == fromEventOut && r.toEventIn == toEventIn && r.toNode.lock().get() == toNode);
    });
}

void VrmlNode::deleteRoutesTo(const VrmlNode* target) {
    std::erase_if(routes_, [&](const Route& r) {
        const VrmlNodePtr to = r.toNode.lock();
        return !to || to.get() == target;
    });
}

void VrmlNode::deleteAllRoutes() {
    for (const Route& r : routes_) {
        if (VrmlNodePtr to = r.toNode.lock(); to && to->links_) {
            std::erase_if(to->links_->sources, [this](const VrmlNodeWeak& w) {
                const VrmlNodePtr s = w.lock();
                return !s || s.get() == this;
            });
        }
    }
    routes_.clear();
    if (links_) {
        std::vector<VrmlNodeWeak> sources = std::move(links_->sources);
        links_->sources.clear();
        for (const VrmlNodeWeak& w : sources)
            if (VrmlNodePtr s = w.lock()) s->deleteRoutesTo(this);
    }
}

VrmlNode::Links& VrmlNode::links() {
    if (!links_) links_ = std::make_unique<Links>();
    return *links_;
}

void VrmlNode::noteRouteSource(VrmlNode* source) {
    auto& sources = links().sources;
    std::erase_if(sources, [](const VrmlNodeWeak& w) { return w.expired(); });
    for (const VrmlNodeWeak& w : sources)
        if (w.lock().get() == source) return;
    sources.push_back(source->weak_from_this());
}

void VrmlNode::addForward(std::string fromEventOut, const VrmlNodePtr& instance, std::string interfaceName) {
    links().forwards.push_back(Forward{std::move(fromEventOut), instance, std::move(interfaceName)});
}

void VrmlNode::setModified() {
    modified_ = true;
    if (isDrawn() && attached_) {
        if (VrmlEventEngine* engine = events()) engine->drawnChanged();
    }
}

VrmlEventEngine* VrmlNode::events() const {
    return scene_ && attached_ ? &scene_->events() : nullptr;
}

void VrmlNode::addToScene(VrmlScene* scene, const std::string& relativeUrl) {
    if (attached_ && scene_ == scene) return;   // reached again through a shared (USE) subtree
    scene_ = scene;
    relativeUrl_ = relativeUrl;
    attached_ = scene != nullptr;
    forEachChild([&](const VrmlNodePtr& child) { attachChild(child); });
}

void VrmlNode::attachChild(const VrmlNodePtr& child) {
    if (!child) return;
    if (child->parent_.expired()) child->parent_ = weak_from_this();
    if (attached_) child->addToScene(scene_, relativeUrl_);
}

void VrmlNode::removeFromScene() {
    deleteAllRoutes();
    attached_ = false;
}

void VrmlNode::forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const {
    const auto& entries = type_->entries();
    for (std::size_t i = 0; i < entries.size() && i < values_.size(); ++i) {
        const auto& e = entries[i];
        if (e.access != VrmlNodeType::Access::Field && e.access != VrmlNodeType::Access::ExposedField) continue;
        vrml::detail::forEachNodeIn(*values_[i], fn);
    }
}

VrmlNodePtr VrmlNode::cloneNode(VrmlScene* scene) const {
    VrmlNodePtr copy = type_->newNode(scene);
    if (!copy) return nullptr;
    const auto& entries = type_->entries();
    for (std::size_t i = 0; i < entries.size() && i < values_.size(); ++i) {
        const auto& e = entries[i];
        if (e.access == VrmlNodeType::Access::Field || e.access == VrmlNodeType::Access::ExposedField)
            copy->setField(e.name, *values_[i]);
    }
    copy->name_ = name_;
    return copy;
}

VrmlNodePtr VrmlNode::cloneTree(CloneMap& map, VrmlScene* scene) const {
    if (auto it = map.find(this); it != map.end()) return it->second;
    // Two loops instead of recursion, so that a tree of any depth can be copied: every node gets
    // its clone first, then each clone's node fields (still holding originals) are pointed at clones.
    std::vector<VrmlNodePtr> made;
    std::vector<const VrmlNode*> todo{this};
    while (!todo.empty()) {
        const VrmlNode* original = todo.back();
        todo.pop_back();
        if (map.count(original)) continue;
        VrmlNodePtr copy = original->cloneNode(scene);
        if (!copy) continue;
        map.emplace(original, copy);
        made.push_back(copy);
        const auto queue = [&](const VrmlNodePtr& child) { if (!map.count(child.get())) todo.push_back(child.get()); };
        // An Inline's loaded world is not part of its fields: a copy loads its own.
        if (const_cast<VrmlNode*>(original)->toInline()) original->VrmlNode::forEachChild(queue);
        else original->forEachChild(queue);
    }
    for (const VrmlNodePtr& copy : made) {
        copy->replaceChildren([&](const VrmlNodePtr& original) -> VrmlNodePtr {
            if (!original) return nullptr;
            auto it = map.find(original.get());
            return it != map.end() ? it->second : nullptr;
        });
    }
    auto it = map.find(this);
    return it != map.end() ? it->second : nullptr;
}

void VrmlNode::cloneRoutes(const CloneMap& map) {
    for (const auto& [original, copy] : map) {
        for (const Route& r : original->routes_) {
            const VrmlNodePtr to = r.toNode.lock();
            if (!to) continue;
            auto target = map.find(to.get());
            if (target == map.end()) continue;
            copy->addRoute(r.fromEventOut, target->second, r.toEventIn);
        }
    }
}

void VrmlNode::replaceChildren(const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace) {
    const auto& entries = type_->entries();
    for (std::size_t i = 0; i < entries.size() && i < values_.size(); ++i) {
        const auto& e = entries[i];
        if (e.access != VrmlNodeType::Access::Field && e.access != VrmlNodeType::Access::ExposedField) continue;
        if (std::unique_ptr<VrmlField> replaced = vrml::detail::mapNodes(*values_[i], replace))
            setField(e.name, *replaced);
    }
}
