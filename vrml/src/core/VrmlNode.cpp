// Node basics: values from the type's table, field access, routes, event delivery, cloning.
#include "vrml/VrmlNode.h"

#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/VrmlScene.h"

#include "NodeGraph.h"

#include <algorithm>

namespace {

constexpr std::string_view kChangedSuffix = "_changed";

// A route leaving "x" or "x_changed" of an exposedField carries the events sent as "x_changed".
bool routeCarries(const std::string& routeFrom, std::string_view sent) {
    // Compares the whole name first, then the "_changed" form. For example, a route from
    // "translation" matches a sent "translation_changed": 19 > 8, the suffix matches, 11 == 19 -
    // 8, and the prefix matches. A route from "translation_changed" matches exactly. A bare
    // "_changed" never matches by suffix, because the name must be longer than the suffix.
    if (routeFrom == sent) return true;
    return sent.size() > kChangedSuffix.size() && sent.ends_with(kChangedSuffix) &&
           routeFrom.size() == sent.size() - kChangedSuffix.size() && sent.starts_with(routeFrom);
}

}  // namespace

// Allocated only by links(), when a node first gets a route, a forward or a source. Nodes that are
// never routed keep a null pointer.
struct VrmlNode::Links {
    std::vector<Route> routes;
    std::vector<Forward> forwards;
    // Weak, so a target never keeps its sources alive. deleteAllRoutes walks this list to remove
    // routes that come into this node.
    std::vector<VrmlNodeWeak> sources;  // nodes with routes into this one
};

// Created lazily by extras(). An unnamed node of a built-in type with no routes carries only a
// null pointer here.
struct VrmlNode::Extras {
    std::string name;
    // type_ is a raw pointer. For a PROTO type this shared pointer keeps the type alive as long as
    // the node.
    std::shared_ptr<const VrmlNodeType> typeOwner;   // for types that are not built in (PROTOs)
    std::unique_ptr<Links> links;
};

// Every value slot starts empty and is filled on first write or mutable access (ownValue,
// storeValue). valueCount_ records how many slots exist, and later loops check it beside the
// type's entry count.
VrmlNode::VrmlNode(const VrmlNodeType& type, VrmlScene* scene)
    : type_(&type), scene_(scene),
      values_(std::make_unique<std::unique_ptr<VrmlField>[]>(type.entries().size())),
      valueCount_(static_cast<std::uint32_t>(type.entries().size())) {
    // shared_from_this requires a non-built-in type to be owned by a shared_ptr when the node is
    // made.
    if (!type.isBuiltin()) extras().typeOwner = type.shared_from_this();
}

VrmlNode::~VrmlNode() = default;

// Copy on first access. The type's initial value is cloned into the slot and adopted, so node
// names inside it resolve in this node's scene.
VrmlField* VrmlNode::ownValue(int index) {
    std::unique_ptr<VrmlField>& slot = values_[index];
    if (!slot) {
        const VrmlNodeType::Entry& e = type_->entries()[index];
        if (!e.initialValue) return nullptr;   // an eventIn holds no value
        slot = e.initialValue->clone();
        vrml::detail::adoptNodeValue(*slot, this);
    }
    return slot.get();
}

namespace {

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// relativeUrl_ is shared by all nodes that joined through the same call. The static empty string
// keeps the returned reference valid when none is set.
const std::string& VrmlNode::relativeUrl() const { return relativeUrl_ ? *relativeUrl_ : emptyText(); }

const std::string& VrmlNode::name() const { return extras_ ? extras_->name : emptyText(); }

// The static empty vector gives callers a stable reference for nodes without links.
const std::vector<VrmlNode::Route>& VrmlNode::routes() const {
    static const std::vector<Route> none;
    const Links* l = linksIfAny();
    return l ? l->routes : none;
}

// The old name is unregistered before the new one is set, so the namespace never keeps this node
// under a stale name. An empty name on a node without extras allocates nothing. Registering calls
// shared_from_this, so the node must be owned by a shared_ptr.
void VrmlNode::setName(const std::string& name, VrmlNamespace* ns) {
    if (ns && !this->name().empty()) ns->removeNodeName(*this);
    if (extras_ || !name.empty()) extras().name = name;
    if (ns && !name.empty()) ns->addNodeName(shared_from_this());
}

namespace {

// Only fields and exposedFields hold a readable value. eventIns and eventOuts are refused by
// fieldByName and setField.
bool holdsValue(VrmlNodeType::Access access) {
    return access == VrmlNodeType::Access::Field || access == VrmlNodeType::Access::ExposedField;
}

}  // namespace

// The mutable lookup creates the slot from the initial value through ownValue. The const overload
// reads it through valueAt.
VrmlField* VrmlNode::fieldByName(std::string_view fieldName) {
    const int i = type_->fieldIndex(fieldName);
    if (!hasSlot(i) || !holdsValue(type_->entries()[i].access)) return nullptr;
    return ownValue(i);
}

const VrmlField* VrmlNode::fieldByName(std::string_view fieldName) const {
    const int i = type_->fieldIndex(fieldName);
    if (!hasSlot(i) || !holdsValue(type_->entries()[i].access)) return nullptr;
    return valueAt(i);
}

VrmlField* VrmlNode::getField(std::string_view fieldName) { return fieldByName(fieldName); }

const VrmlField* VrmlNode::getField(std::string_view fieldName) const { return fieldByName(fieldName); }

int VrmlNode::hasField(std::string_view fieldName) const { return type_->hasField(fieldName); }
int VrmlNode::hasEventIn(std::string_view eventName) const { return type_->hasEventIn(eventName); }
int VrmlNode::hasEventOut(std::string_view eventName) const { return type_->hasEventOut(eventName); }

const VrmlField* VrmlNode::getEventOut(std::string_view eventName) const {
    const int i = type_->eventOutIndex(eventName);
    return hasSlot(i) ? valueAt(i) : nullptr;
}

// Returns false, and changes nothing, for an unknown name, an event, or a value of another field
// type. No cycle check is made here; exposedFieldIn performs one before storing.
bool VrmlNode::setField(std::string_view fieldName, const VrmlField& value) {
    const int i = type_->fieldIndex(fieldName);
    if (!hasSlot(i)) return false;
    const auto& e = type_->entries()[i];
    if (e.access != VrmlNodeType::Access::Field && e.access != VrmlNodeType::Access::ExposedField) return false;
    if (value.fieldType() != e.type) return false;
    storeValue(i, value);
    return true;
}

// Marks the revision first. Then, when attached, it joins the value's nodes to the scene, so
// onFieldChanged runs with the new children already attached.
void VrmlNode::storeValue(int index, const VrmlField& value) {
    if (&value != values_[index].get()) {   // else changed in place (host writes through getField)
        values_[index] = value.clone();
        vrml::detail::adoptNodeValue(*values_[index], this);
    }
    bumpRevision();
    // forEachNodeIn visits a copy of the node list, so joining a child may change this field
    // without breaking the walk.
    if (attached_) vrml::detail::forEachNodeIn(*values_[index], [this](const VrmlNodePtr& child) { attachChild(child); });
    onFieldChanged(index);
}

// Unknown names and mismatched types are dropped silently. An exposedField stores the value and
// re-emits it; any other eventIn goes to pureEventIn.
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

// The stored copy, not the caller's value, is emitted, so routes carry exactly what the field now
// holds.
void VrmlNode::exposedFieldIn(int index, double timeStamp, const VrmlField& value) {
    if (!vrml::detail::nodeValueFits(value, *this)) return;   // would make this node its own child
    storeValue(index, value);
    setModified();
    emit(index, timeStamp, *values_[index]);
}

// An eventOut keeps the last sent value in its slot (cloned unless the value already is the slot)
// and sends under its own name. An exposedField sends as name + "_changed". Every other access
// kind sends nothing.
void VrmlNode::emit(int index, double timeStamp, const VrmlField& value) {
    const auto& e = type_->entries()[index];
    if (e.access == VrmlNodeType::Access::EventOut) {
        if (&value != valueAt(index) && value.fieldType() == e.type) {
            values_[index] = value.clone();
            vrml::detail::adoptNodeValue(*values_[index], this);
        }
        sendAlongRoutes(timeStamp, e.name, value);
    } else if (e.access == VrmlNodeType::Access::ExposedField) {
        // Skips building the "_changed" string when the node has no routes or forwards.
        if (!linksIfAny()) return;
        sendAlongRoutes(timeStamp, e.name + std::string(kChangedSuffix), value);
    }
}

// A name missing from the type is still sent along routes by that name, for eventOuts a Script
// declares itself.
void VrmlNode::eventOut(double timeStamp, std::string_view eventName, const VrmlField& value) {
    const int i = type_->eventOutIndex(eventName);
    if (hasSlot(i)) {
        emit(i, timeStamp, value);
        return;
    }
    sendAlongRoutes(timeStamp, eventName, value);  // a Script's own eventOut
}

// Opens a cascade if none is running, and closes it only when this call opened it. Nested sends
// therefore share one cascade id.
void VrmlNode::sendAlongRoutes(double timeStamp, std::string_view eventName, const VrmlField& value) {
    Links* const l = linksIfAny();
    if (!l || (l->routes.empty() && l->forwards.empty())) return;
    VrmlEventEngine* engine = events();
    const bool started = engine && engine->beginCascade();
    const std::uint64_t cascade = engine ? engine->cascadeId() : 0;
    // By index: a handler may add routes here.
    for (std::size_t r = 0; r < l->routes.size(); ++r) {
        Route& route = l->routes[r];
        if (!routeCarries(route.fromEventOut, eventName)) continue;
        // A route carries at most one event per cascade and time stamp. For example, in a loop
        // A→B→A, the second arrival at A in the same cascade stops at this check.
        if (route.carried && route.lastCascade == cascade && route.lastTime == timeStamp) continue;
        route.carried = true;
        route.lastCascade = cascade;
        route.lastTime = timeStamp;
        VrmlNodePtr target = route.toNode.lock();
        if (!target) continue;
        // An attached node delivers through the engine. A detached node calls the target's handler
        // directly.
        if (engine) {
            engine->deliver(timeStamp, target, route.toEventIn, value);
        } else {
            // The copy is needed because a handler that adds routes can reallocate the vector,
            // which leaves route dangling.
            const std::string toEventIn = route.toEventIn;   // the handler may add routes here
            target->eventIn(timeStamp, toEventIn, value);
        }
    }
    // Forwards pass events from PROTO body nodes out through the instance's interface.
    // interfaceName is copied for the same reallocation reason.
    for (std::size_t f = 0; f < l->forwards.size(); ++f) {
        const Forward& forward = l->forwards[f];
        if (!routeCarries(forward.fromEventOut, eventName)) continue;
        if (VrmlNodePtr instance = forward.instance.lock()) {
            const std::string interfaceName = forward.interfaceName;
            instance->forwardOut(timeStamp, interfaceName, value);
        }
    }
    if (started) engine->endCascade();
}

// A null target is ignored. Routes to dead nodes are pruned and an exact duplicate is not added.
// The target records this node as a source so that deleteAllRoutes can reach the route later.
void VrmlNode::addRoute(std::string_view fromEventOut, const VrmlNodePtr& toNode, std::string_view toEventIn) {
    if (!toNode) return;
    std::vector<Route>& routes = links().routes;
    std::erase_if(routes, [](const Route& r) { return r.toNode.expired(); });
    for (const Route& r : routes)
        if (r.fromEventOut == fromEventOut && r.toEventIn == toEventIn && r.toNode.lock() == toNode) return;
    routes.push_back(Route{std::string(fromEventOut), toNode, std::string(toEventIn)});
    toNode->noteRouteSource(this);
}

// Also sweeps out routes whose target has died. The target's list of sources is left as it is.
void VrmlNode::deleteRoute(std::string_view fromEventOut, const VrmlNode* toNode, std::string_view toEventIn) {
    Links* const l = linksIfAny();
    if (!l) return;
    std::erase_if(l->routes, [&](const Route& r) {
        return r.toNode.expired() ||
               (r.fromEventOut == fromEventOut && r.toEventIn == toEventIn && r.toNode.lock().get() == toNode);
    });
}

// Removes routes to target and routes to nodes that no longer exist.
void VrmlNode::deleteRoutesTo(const VrmlNode* target) {
    Links* const l = linksIfAny();
    if (!l) return;
    std::erase_if(l->routes, [&](const Route& r) {
        const VrmlNodePtr to = r.toNode.lock();
        return !to || to.get() == target;
    });
}

// Clears routes in both directions. Outgoing: this node is struck from each target's sources.
// Incoming: each live source drops its routes to this node.
void VrmlNode::deleteAllRoutes() {
    Links* const l = linksIfAny();
    if (!l) return;
    for (const Route& r : l->routes) {
        if (VrmlNodePtr to = r.toNode.lock(); to && to->linksIfAny()) {
            std::erase_if(to->linksIfAny()->sources, [this](const VrmlNodeWeak& w) {
                const VrmlNodePtr s = w.lock();
                return !s || s.get() == this;
            });
        }
    }
    l->routes.clear();
    std::vector<VrmlNodeWeak> sources = std::move(l->sources);
    // A moved-from vector is in a valid but unspecified state, so it is cleared explicitly.
    l->sources.clear();
    for (const VrmlNodeWeak& w : sources)
        if (VrmlNodePtr s = w.lock()) s->deleteRoutesTo(this);
}

VrmlNode::Extras& VrmlNode::extras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

VrmlNode::Links& VrmlNode::links() {
    Extras& e = extras();
    if (!e.links) e.links = std::make_unique<Links>();
    return *e.links;
}

VrmlNode::Links* VrmlNode::linksIfAny() const { return extras_ ? extras_->links.get() : nullptr; }

// Stores a weak reference, pruned of dead entries and kept free of duplicates. If source is not
// owned by a shared_ptr, weak_from_this yields an empty reference.
void VrmlNode::noteRouteSource(VrmlNode* source) {
    auto& sources = links().sources;
    std::erase_if(sources, [](const VrmlNodeWeak& w) { return w.expired(); });
    for (const VrmlNodeWeak& w : sources)
        if (w.lock().get() == source) return;
    sources.push_back(source->weak_from_this());
}

// Unlike addRoute, this neither checks for duplicates nor records a source.
void VrmlNode::addForward(std::string fromEventOut, const VrmlNodePtr& instance, std::string interfaceName) {
    links().forwards.push_back(Forward{std::move(fromEventOut), instance, std::move(interfaceName)});
}

// The engine is told only about drawn, attached nodes. Other nodes just bump their revision.
void VrmlNode::setModified() {
    bumpRevision();
    if (isDrawn() && attached_) {
        if (VrmlEventEngine* engine = events()) engine->drawnChanged();
    }
}

// Null when the node has no scene or is detached. Callers then act without an engine.
VrmlEventEngine* VrmlNode::events() const {
    return scene_ && attached_ ? &scene_->events() : nullptr;
}

// Wraps the URL once, so every node reached shares one string.
void VrmlNode::addToScene(VrmlScene* scene, const std::string& relativeUrl, const JoinVisitor& joined) {
    joinScene(scene, std::make_shared<const std::string>(relativeUrl), joined);
}

void VrmlNode::joinScene(VrmlScene* scene, const std::shared_ptr<const std::string>& relativeUrl,
                         const JoinVisitor& joined) {
    // Depth first in file order with an explicit stack: worlds nest as deep as their authors like.
    struct Pending {
        VrmlNode* node;
        // A pointer to a shared_ptr avoids a reference-count change per node. It must outlive the
        // loop, which the parameter and the Inline nodes' URLs do.
        const std::shared_ptr<const std::string>* url;   // owned by this call or by an Inline node
        bool inlined;
    };
    std::vector<Pending> stack{{this, &relativeUrl, false}};
    std::vector<Pending> children;
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        VrmlNode& node = *next.node;
        // Keeps a node reached twice through USE from being joined and announced twice.
        if (node.attached_ && node.scene_ == scene) continue;   // reached again through a USE
        node.scene_ = scene;
        node.relativeUrl_ = *next.url;
        node.attached_ = scene != nullptr;
        children.clear();
        const auto push = [&](const VrmlNodePtr& child) { children.push_back({child.get(), next.url, next.inlined}); };
        if (VrmlNodeInline* in = node.toInline()) {
            // The qualified call walks only the Inline's own fields, bypassing any override. The
            // loaded world is then added with the Inline's document URL and marked as inlined.
            node.VrmlNode::forEachChild(push);
            for (const VrmlNodePtr& loaded : in->loadedChildren())
                if (loaded) children.push_back({loaded.get(), &in->documentUrl(), true});
        } else {
            node.forEachChild(push);
        }
        if (VrmlNodeProto* proto = node.toProto())
            for (const VrmlNodePtr& body : proto->bodyRoots())
                if (body) children.push_back({body.get(), next.url, next.inlined});
        // Pushed in reverse, so the first child is popped next, keeping file order. onJoinScene
        // and joined run for a parent before any of its children.
        stack.insert(stack.end(), children.rbegin(), children.rend());
        node.onJoinScene();
        if (joined) joined(node, next.inlined);
    }
}

void VrmlNode::attachChild(const VrmlNodePtr& child) { attachChild(child, relativeUrl_); }

void VrmlNode::attachChild(const VrmlNodePtr& child, const std::shared_ptr<const std::string>& relativeUrl) {
    if (child && attached_) child->joinScene(scene_, relativeUrl);
}

// Only this node is detached and its routes dropped. Its children keep their scene state.
void VrmlNode::removeFromScene() {
    deleteAllRoutes();
    attached_ = false;
}

// Visits nodes held in SFNode/MFNode fields and exposedFields, in entry order. Loops are bounded
// by both the entry count and valueCount_.
void VrmlNode::forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const {
    const auto& entries = type_->entries();
    for (std::size_t i = 0; i < entries.size() && i < valueCount_; ++i) {
        const auto& e = entries[i];
        if (!holdsValue(e.access) || (e.type != VrmlField::SFNODE && e.type != VrmlField::MFNODE)) continue;
        vrml::detail::forEachNodeInPlace(*valueAt(static_cast<int>(i)), fn);
    }
}

// A shallow copy. Only slots already filled are copied through setField, so node fields still
// point at the original children. The name is copied without registering it in any namespace.
VrmlNodePtr VrmlNode::cloneNode(VrmlScene* scene) const {
    VrmlNodePtr copy = type_->newNode(scene);
    if (!copy) return nullptr;
    const auto& entries = type_->entries();
    for (std::size_t i = 0; i < entries.size() && i < valueCount_; ++i)
        if (values_[i] && holdsValue(entries[i].access)) copy->setField(entries[i].name, *values_[i]);
    if (!name().empty()) copy->extras().name = name();
    return copy;
}

// The map memoises clones. A node shared by USE is cloned once and stays shared in the copy; for
// example, two fields that both hold X end up holding the same clone of X.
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
        // A node whose type makes no new node gets no map entry. The second pass then maps it to
        // null, which drops it from MFNode values.
        if (!copy) continue;
        map.emplace(original, copy);
        made.push_back(copy);
        const auto queue = [&](const VrmlNodePtr& child) { if (!map.count(child.get())) todo.push_back(child.get()); };
        // An Inline's loaded world is not part of its fields: a copy loads its own.
        if (const_cast<VrmlNode*>(original)->toInline()) original->VrmlNode::forEachChild(queue);
        else original->forEachChild(queue);
    }
    // Runs only after every reachable node has a clone, so each lookup finds its copy.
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

// Run after cloneTree has filled the map. Only routes whose source and target were both cloned are
// copied; routes leaving the cloned set are dropped.
void VrmlNode::cloneRoutes(const CloneMap& map) {
    for (const auto& [original, copy] : map) {
        for (const Route& r : original->routes()) {
            const VrmlNodePtr to = r.toNode.lock();
            if (!to) continue;
            auto target = map.find(to.get());
            if (target == map.end()) continue;
            copy->addRoute(r.fromEventOut, target->second, r.toEventIn);
        }
    }
}

// Writes back through setField, so adoption, revision, attaching and onFieldChanged happen as for
// any store. Values for which mapNodes returns null are left as they are.
void VrmlNode::replaceChildren(const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace) {
    const auto& entries = type_->entries();
    for (std::size_t i = 0; i < entries.size() && i < valueCount_; ++i) {
        const auto& e = entries[i];
        if (!holdsValue(e.access) || (e.type != VrmlField::SFNODE && e.type != VrmlField::MFNODE)) continue;
        if (std::unique_ptr<VrmlField> replaced = vrml::detail::mapNodes(*valueAt(static_cast<int>(i)), replace))
            setField(e.name, *replaced);
    }
}
