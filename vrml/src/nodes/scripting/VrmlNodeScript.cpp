// Script nodes: the author's interface declarations, their values and the events they receive.
#include "vrml/VrmlNodeScript.h"

#include "../../core/NodeGraph.h"
#include "../../script/ScriptHeap.h"
#include "../../script/ScriptInstance.h"
#include "../../script/ScriptSource.h"
#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlScene.h"

// Starts with no declarations. The author's eventIns, fields and eventOuts are added later through
// declare.
VrmlNodeScript::VrmlNodeScript(const VrmlNodeType& type, VrmlScene* scene) : VrmlNode(type, scene) {}

VrmlNodeScript::~VrmlNodeScript() = default;  // runner_ first: it refers to this node

// A linear search by name. The index it returns addresses declared_, values_ and eventInCounts_
// alike, because declare appends to all three together.
int VrmlNodeScript::findDeclared(std::string_view name) const {
    for (std::size_t i = 0; i < declared_.size(); ++i)
        if (declared_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool VrmlNodeScript::declare(VrmlNodeType::Access access, std::string name, VrmlField::VrmlFieldType type,
                             std::unique_ptr<VrmlField> value) {
    // Rejects an empty name, a name already declared, and a name the Script type itself defines,
    // such as url. So a declared name never shadows a type entry.
    if (name.empty() || findDeclared(name) >= 0 || nodeType().hasInterface(name)) return false;
    std::unique_ptr<VrmlField> initial = VrmlField::create(type);
    if (!initial) return false;
    // A value of another type is dropped without failing, and the type's default from
    // VrmlField::create is kept.
    if (value && value->fieldType() == type) initial = std::move(value);
    std::shared_ptr<const VrmlField> declaredDefault;
    // Only fields keep a copy of their initial value. It is taken before adoptNodeValue runs.
    if (access == VrmlNodeType::Access::Field) declaredDefault = initial->clone();
    vrml::detail::adoptNodeValue(*initial, this);
    declared_.push_back({access, std::move(name), type, std::move(declaredDefault), nullptr});
    // An eventIn slot stays null until its first event arrives. An eventOut starts holding its
    // type's default, so getEventOut has a value before anything is sent.
    values_.push_back(access == VrmlNodeType::Access::EventIn ? nullptr : std::move(initial));
    eventInCounts_.push_back(0);
    // Only fields attach the nodes in their initial value as children.
    if (access == VrmlNodeType::Access::Field)
        vrml::detail::forEachNodeIn(*values_.back(), [this](const VrmlNodePtr& child) { attachChild(child); });
    return true;
}

// eventIns and eventOuts never take an initial value. Like addField, this returns declare's
// result.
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

// The pointers point into the given vector, so they stay valid only until declared_ grows again.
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

// Returns null for an unknown name and for an eventIn that has not yet received an event.
const VrmlField* VrmlNodeScript::scriptValue(std::string_view name) const {
    const int i = findDeclared(name);
    return i < 0 ? nullptr : values_[i].get();
}

// Counts only events that passed the access and type checks in eventIn. Unknown names give 0.
int VrmlNodeScript::eventInCount(std::string_view name) const {
    const int i = findDeclared(name);
    return i < 0 ? 0 : eventInCounts_[i];
}

// A declared name is answered here and never falls through to the base class. It gives its type
// code only if it was declared as a field, and 0 otherwise.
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

// A declared name with another access gives null here rather than asking the base class.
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

// Unknown names go to the base class, and declared eventIns or mismatched types return false.
bool VrmlNodeScript::setField(std::string_view fieldName, const VrmlField& value) {
    const int i = findDeclared(fieldName);
    if (i < 0) return VrmlNode::setField(fieldName, value);
    // Fields take values; eventOuts too, so that an eventOut's value can be set before it is sent.
    if (declared_[i].access == VrmlNodeType::Access::EventIn || value.fieldType() != declared_[i].type) return false;
    // When the caller passes the stored object itself, cloning is skipped, but its children are
    // still attached below.
    if (&value != values_[i].get()) {
        values_[i] = value.clone();
        vrml::detail::adoptNodeValue(*values_[i], this);
    }
    vrml::detail::forEachNodeIn(*values_[i], [this](const VrmlNodePtr& child) { attachChild(child); });
    return true;
}

// Unknown names, including the type's own url, go to the base class. A declared name of the wrong
// access or type is dropped silently.
void VrmlNodeScript::eventIn(double timeStamp, std::string_view eventName, const VrmlField& value) {
    const int i = findDeclared(eventName);
    if (i < 0) {
        VrmlNode::eventIn(timeStamp, eventName, value);
        return;
    }
    if (declared_[i].access != VrmlNodeType::Access::EventIn || value.fieldType() != declared_[i].type) return;
    // The value is stored and counted before the script runs, so the code sees its new value and
    // count.
    values_[i] = value.clone();
    vrml::detail::adoptNodeValue(*values_[i], this);
    ++eventInCounts_[i];
    // The code may take this node out of the world (or replace the world) while it runs.
    const VrmlNodePtr keepAlive = shared_from_this();
    // The script starts lazily on the first event. If it could not load, the value still stays
    // stored and counted.
    startScript();
    if (!runner_) return;
    // An event from outside any cascade (a host write) starts one: what the script sends follows it.
    VrmlEventEngine* engine = events();
    const bool started = engine && engine->beginCascade();
    runner_->eventIn(i, value, timeStamp);
    // removeFromScene during the call only sets retired_, so the runner is dropped here once the
    // call has returned.
    if (retired_) {
        runner_.reset();
    } else if (engine && !awaitsCascadeEnd_ && runner_->hasEventsProcessed()) {
        awaitsCascadeEnd_ = true;
        engine->notifyAtCascadeEnd(keepAlive);
    }
    if (started) engine->endCascade();
}

void VrmlNodeScript::onJoinScene() {
    if (scene()) scene()->scriptJoined(shared_from_this());
}

// started_ is set before any check that can fail, so a failed load is not retried on each event.
// Only a url change resets it.
void VrmlNodeScript::startScript() {
    if (started_ || !scene() || !isAttached()) return;
    started_ = true;
    const VrmlNodePtr keepAlive = shared_from_this();
    vrml::script::ScriptHeap* heap = scene()->scriptHeap();
    if (!heap || !heap->ok()) return;
    const auto* url = dynamic_cast<const VrmlMFString*>(getField("url"));
    vrml::script::ScriptCode code;
    // The runner is made before scriptCode is called because its label is passed in. It becomes
    // runner_ only once the code has loaded.
    auto runner = std::make_unique<vrml::script::ScriptInstance>(*heap, *this);
    if (!url || !vrml::script::scriptCode(url->get(), relativeUrl(), runner->label(), code)) return;
    if (!runner->load(code.source, code.fileName)) return;
    runner_ = std::move(runner);
    // runner_ is set before initialize, and a removal during initialize is honoured right after
    // through retired_.
    runner_->initialize(scene()->getTime());
    if (retired_) runner_.reset();
}

void VrmlNodeScript::onFieldChanged(int index) {
    // The index refers to the type's entries, so only the exposed url restarts the script, and
    // only after a first start.
    if (!started_ || nodeType().entries()[index].name != "url") return;
    if (runner_ && runner_->running()) return;   // a script does not replace itself mid-call
    const VrmlNodePtr keepAlive = shared_from_this();
    if (runner_) {
        runner_->shutdown(scene() ? scene()->getTime() : 0.0);
        runner_.reset();
    }
    // Both flags must be cleared, or startScript would return at once.
    started_ = false;
    retired_ = false;
    startScript();
}

// The flag is cleared first, so an event arriving during eventsProcessed can register for the next
// cascade end.
void VrmlNodeScript::cascadeEnded() {
    awaitsCascadeEnd_ = false;
    if (!runner_) return;
    const VrmlNodePtr keepAlive = shared_from_this();
    runner_->eventsProcessed();
    if (retired_) runner_.reset();
}

// A script that is mid-call cannot be shut down under itself, so it is marked retired_ and the
// caller drops the runner on return.
void VrmlNodeScript::removeFromScene() {
    if (runner_) {
        if (runner_->running()) {
            retired_ = true;
        } else {
            const double now = scene() ? scene()->getTime() : 0.0;
            runner_->shutdown(now);
            runner_.reset();
        }
    }
    VrmlNode::removeFromScene();
}

void VrmlNodeScript::sendScriptEventOut(int declaredIndex, std::unique_ptr<VrmlField> value, double timeStamp) {
    // Calls with an index out of range, a null value or a non-eventOut entry are ignored.
    if (declaredIndex < 0 || static_cast<std::size_t>(declaredIndex) >= declared_.size() || !value) return;
    if (declared_[declaredIndex].access != VrmlNodeType::Access::EventOut) return;
    if (!vrml::detail::nodeValueFits(*value, *this)) {
        // Holding it would make a cycle (the script sends a node above itself): send, do not keep.
        const std::string name = declared_[declaredIndex].name;
        eventOut(timeStamp, name, *value);
        return;
    }
    // The stored value becomes the eventOut's current value, read back by getEventOut.
    values_[declaredIndex] = std::move(value);
    vrml::detail::adoptNodeValue(*values_[declaredIndex], this);
    setModified();
    const std::string name = declared_[declaredIndex].name;   // a handler may declare more
    eventOut(timeStamp, name, *values_[declaredIndex]);
}

void VrmlNodeScript::storeScriptField(int declaredIndex, std::unique_ptr<VrmlField> value) {
    if (declaredIndex < 0 || static_cast<std::size_t>(declaredIndex) >= declared_.size() || !value) return;
    if (declared_[declaredIndex].access != VrmlNodeType::Access::Field) return;
    // An equal value leaves the field and the modified flag untouched.
    if (values_[declaredIndex] && values_[declaredIndex]->equals(*value)) return;
    if (!vrml::detail::nodeValueFits(*value, *this)) return;   // a node above the script: the script keeps it alone
    values_[declaredIndex] = std::move(value);
    vrml::detail::adoptNodeValue(*values_[declaredIndex], this);
    setModified();
}

// Visits the type's own children, then the nodes inside declared field values. eventIn and
// eventOut values are not visited.
void VrmlNodeScript::forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const {
    VrmlNode::forEachChild(fn);
    for (std::size_t i = 0; i < declared_.size(); ++i)
        if (declared_[i].access == VrmlNodeType::Access::Field && values_[i]) vrml::detail::forEachNodeInPlace(*values_[i], fn);
}

void VrmlNodeScript::replaceChildren(const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace) {
    VrmlNode::replaceChildren(replace);
    for (std::size_t i = 0; i < declared_.size(); ++i) {
        if (declared_[i].access != VrmlNodeType::Access::Field || !values_[i]) continue;
        // A returned value goes through setField, so it is cloned, adopted and its nodes attached
        // like any other write.
        if (std::unique_ptr<VrmlField> replaced = vrml::detail::mapNodes(*values_[i], replace))
            setField(declared_[i].name, *replaced);
    }
}

VrmlNodePtr VrmlNodeScript::cloneNode(VrmlScene* scene) const {
    // The base clone copies the type's own fields. The declarations are then added in the same
    // order, so indices match the original.
    VrmlNodePtr copy = VrmlNode::cloneNode(scene);
    auto* script = copy ? copy->toScript() : nullptr;
    if (!script) return copy;
    for (std::size_t i = 0; i < declared_.size(); ++i) {
        const Entry& e = declared_[i];
        switch (e.access) {
        case VrmlNodeType::Access::EventIn: script->addEventIn(e.name, e.type); break;
        case VrmlNodeType::Access::EventOut: script->addEventOut(e.name, e.type); break;
        // Field values are cloned into the copy. eventIns and eventOuts restart empty or at their
        // defaults.
        default: script->addField(e.name, e.type, values_[i] ? values_[i]->clone() : nullptr); break;
        }
    }
    return copy;
}
