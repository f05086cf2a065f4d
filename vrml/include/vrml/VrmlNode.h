// VrmlNode: one node of a scene — its type, name, field values, routes and event handling.
#pragma once

#include "VrmlField.h"
#include "VrmlNodeType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VrmlNamespace;
class VrmlScene;
class VrmlEventEngine;
class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;
using VrmlNodeWeak = std::weak_ptr<VrmlNode>;

class VrmlNode : public std::enable_shared_from_this<VrmlNode> {
public:
    // A ROUTE leaving this node: fromEventOut of this node to toEventIn of toNode (names as given
    // when the route was added, e.g. "translation" or "translation_changed").
    struct Route {
        std::string fromEventOut;
        VrmlNodeWeak toNode;
        std::string toEventIn;
        // Loop breaking: the cascade and timestamp of the last event this route carried.
        std::uint64_t lastCascade = 0;
        double lastTime = 0.0;
        bool carried = false;
    };
    // Originals to clones, so that a node used several times in a tree is cloned once (USE sharing).
    using CloneMap = std::unordered_map<const VrmlNode*, VrmlNodePtr>;

    VrmlNode(const VrmlNodeType& type, VrmlScene* scene);
    virtual ~VrmlNode();
    VrmlNode(const VrmlNode&) = delete;
    VrmlNode& operator=(const VrmlNode&) = delete;

    const VrmlNodeType& nodeType() const { return *type_; }
    const std::string& name() const;
    // Names the node in ns (DEF); an empty name unnames it.
    void setName(const std::string& name, VrmlNamespace* ns = nullptr);

    // Interface queries; the int ones give the type code or 0.
    VrmlField* getField(std::string_view fieldName);              // fields and exposedFields
    const VrmlField* getField(std::string_view fieldName) const;
    virtual int hasField(std::string_view fieldName) const;
    virtual int hasEventIn(std::string_view eventName) const;
    virtual int hasEventOut(std::string_view eventName) const;
    // The current value of an eventOut ("x", "x_changed" of an exposedField x, or a pure eventOut's
    // last sent value); nullptr when the node has no such eventOut.
    virtual const VrmlField* getEventOut(std::string_view eventName) const;

    // Sets a field's value directly (parsing, editing); false when the name or type does not fit.
    // Sends no event; the node is not marked modified (callers do that when it matters). Node
    // values are trusted here (the parser cannot build cycles); events and host writes are checked.
    virtual bool setField(std::string_view fieldName, const VrmlField& value);

    // Event delivery: an event arriving at one of this node's eventIns at the given time. Accepts
    // "set_x" and "x" for an exposedField x (which then stores the value, marks the node modified
    // and sends x_changed). Events of an unknown name or a wrong type are ignored.
    virtual void eventIn(double timeStamp, std::string_view eventName, const VrmlField& value);
    // Sends value out of the named eventOut at timeStamp along every route leaving it (and, for a
    // pure eventOut, remembers it as the eventOut's value).
    void eventOut(double timeStamp, std::string_view eventName, const VrmlField& value);

    // Routes leaving this node. addRoute ignores an exact duplicate.
    void addRoute(std::string_view fromEventOut, const VrmlNodePtr& toNode, std::string_view toEventIn);
    void deleteRoute(std::string_view fromEventOut, const VrmlNode* toNode, std::string_view toEventIn);
    const std::vector<Route>& routes() const;
    // Drops every route leaving or reaching this node.
    void deleteAllRoutes();

    // Change tracking: the revision goes up with every change of a field value (parsing, host
    // writes, events), so caches of what was derived from the node (drawn geometry, mirrored
    // values) know when to rebuild. setModified also tells the engine that something drawn changed.
    void setModified();
    std::uint32_t revision() const { return revision_; }
    // False for nodes that are never drawn (sensors, interpolators, scripts, ...): their changes do
    // not count as "the picture changed".
    virtual bool isDrawn() const { return true; }

    // Attaches this node and every node below it to a scene; relativeUrl resolves their URL fields
    // (the nodes an Inline loaded resolve against the file they came from). Each node joins once,
    // however often it is used; time-dependent and bindable nodes register with the scene's engine
    // and stacks (onJoinScene). Walks without recursion, so any depth is safe.
    // joined, when given, is called for each node that joins, in file order, with whether it came
    // from a file an Inline loaded.
    using JoinVisitor = std::function<void(VrmlNode& node, bool inlined)>;
    void addToScene(VrmlScene* scene, const std::string& relativeUrl, const JoinVisitor& joined = {});
    // The node leaves its scene (VrmlScene::removeNode): routes to and from it are dropped, it is
    // taken off the binding stacks and the time-dependent list. Not recursive.
    virtual void removeFromScene();
    VrmlScene* scene() const { return scene_; }
    // The scene's event engine, or nullptr for a node outside any scene.
    VrmlEventEngine* events() const;
    // The URL against which this node's relative URLs resolve (as given to addToScene).
    const std::string& relativeUrl() const;

    // Called by the engine at the end of a cascade when the node asked for it (notifyAtCascadeEnd).
    virtual void cascadeEnded() {}

    // Time-dependent nodes: called by the engine on every tick with the new time.
    virtual void updateTime(double /*now*/) {}

    // Child nodes held in SFNode/MFNode fields, in field order (non-null ones). The fields are not
    // copied: fn must not change this node's node fields (collect the children first to do that).
    virtual void forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const;

    // A new node of the same type with copies of every field value; node-valued fields still refer
    // to the original children (cloneTree replaces them). Name kept, not registered anywhere.
    virtual VrmlNodePtr cloneNode(VrmlScene* scene) const;
    // A deep copy of this node and every node below it; nodes met again (USE) are cloned once.
    // Routes between cloned nodes are cloned too (call cloneRoutes after the whole tree is done).
    VrmlNodePtr cloneTree(CloneMap& map, VrmlScene* scene) const;
    // Copies the routes of every original in map whose both ends were cloned onto the clones.
    static void cloneRoutes(const CloneMap& map);
    // Replaces every node held in this node's SFNode/MFNode fields by replace(node) (through
    // setField, so PROTO instances pass the new nodes on to their bodies).
    virtual void replaceChildren(const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace);

    // Downcasts for the node kinds the rest of the system treats specially.
    virtual class VrmlNodeGroup* toGroup() { return nullptr; }
    virtual class VrmlNodeTransform* toTransform() { return nullptr; }
    virtual class VrmlNodeViewpoint* toViewpoint() { return nullptr; }
    virtual class VrmlNodeScript* toScript() { return nullptr; }
    virtual class VrmlNodeProto* toProto() { return nullptr; }
    virtual class VrmlNodeInline* toInline() { return nullptr; }
    virtual class VrmlNodeBindable* toBindable() { return nullptr; }
    const VrmlNodeScript* toScript() const { return const_cast<VrmlNode*>(this)->toScript(); }
    const VrmlNodeProto* toProto() const { return const_cast<VrmlNode*>(this)->toProto(); }

    // The value at an index of nodeType().entries(): the field's value, a pure eventOut's last
    // value, nullptr for a pure eventIn.
    const VrmlField* valueAt(int index) const
    {
        const VrmlField* own = values_[index].get();
        return own ? own : type_->entries()[index].initialValue.get();
    }

protected:
    // Field values by the index of their entry in nodeType().entries() (null for eventIn entries).
    // The mutable forms give the node a value of its own first (to be changed in place).
    VrmlField* fieldAt(int index) { return ownValue(index); }
    const VrmlField* fieldAt(int index) const { return valueAt(index); }
    template <typename F> F& fieldAs(int index) { return static_cast<F&>(*ownValue(index)); }
    template <typename F> const F& fieldAs(int index) const { return static_cast<const F&>(*valueAt(index)); }

    // Stores value at an entry index (types already checked) and calls onFieldChanged.
    void storeValue(int index, const VrmlField& value);
    // An exposedField received an event: the default stores it, marks the node modified and sends
    // x_changed. Nodes override to ignore or react (a TimeSensor ignores set_startTime while active).
    virtual void exposedFieldIn(int index, double timeStamp, const VrmlField& value);
    // A pure eventIn received an event.
    virtual void pureEventIn(int /*index*/, double /*timeStamp*/, const VrmlField& /*value*/) {}
    // A stored field value changed (setField or exposedField event); derived state goes stale here.
    virtual void onFieldChanged(int /*index*/) {}
    // Sends the eventOut of the entry at index (the "x_changed" of an exposedField).
    void emit(int index, double timeStamp, const VrmlField& value);
    // Copies value into the eventOut slot of a pure eventOut and sends it.
    void emitValue(int index, double timeStamp, const VrmlField& value) { emit(index, timeStamp, value); }

    // IS forwarding (PROTO instances): an event leaving this node's eventOut `fromEventOut` is also
    // handed to instance->forwardOut(t, interfaceName, value).
    struct Forward {
        std::string fromEventOut;
        std::weak_ptr<VrmlNode> instance;
        std::string interfaceName;
    };
    void addForward(std::string fromEventOut, const VrmlNodePtr& instance, std::string interfaceName);
    // Called on a PROTO instance when a body node's eventOut forwards out of it.
    virtual void forwardOut(double /*timeStamp*/, const std::string& /*interfaceName*/, const VrmlField& /*value*/) {}
    void setScene(VrmlScene* scene) { scene_ = scene; }
    // A node just placed below this one: it learns its parent (unless it has one) and joins this
    // node's scene when this node is in one.
    void attachChild(const VrmlNodePtr& child);
    void attachChild(const VrmlNodePtr& child, const std::shared_ptr<const std::string>& relativeUrl);
    bool isAttached() const { return attached_; }
    // The value object of a field or exposedField by name; Script nodes add their own fields.
    // The mutable form gives the node a value of its own.
    virtual VrmlField* fieldByName(std::string_view fieldName);
    virtual const VrmlField* fieldByName(std::string_view fieldName) const;
    // Called once when the node joins a scene (addToScene), after it is attached.
    virtual void onJoinScene() {}

private:
    friend class VrmlNodeProto;
    // The name, routes, IS forwards and the nodes routing into this one: most nodes of a large world
    // have none of them, so they live apart and are made when first needed.
    struct Extras;
    struct Links;
    Extras& extras();
    Links& links();
    Links* linksIfAny() const;
    void noteRouteSource(VrmlNode* source);
    void deleteRoutesTo(const VrmlNode* target);
    void sendAlongRoutes(double timeStamp, std::string_view eventName, const VrmlField& value);
    // An entry index with a value slot (entries added to a type after this node was made have none).
    bool hasSlot(int index) const { return index >= 0 && static_cast<std::uint32_t>(index) < valueCount_; }
    // The node's own value at an entry index, made from the type's initial value when it has none.
    VrmlField* ownValue(int index);
    void bumpRevision() { ++revision_; }
    void joinScene(VrmlScene* scene, const std::shared_ptr<const std::string>& relativeUrl,
                   const JoinVisitor& joined = {});

    // Built-in types live as long as the library; a node of any other type (a PROTO) keeps its
    // type alive through its extras.
    const VrmlNodeType* type_;
    VrmlScene* scene_ = nullptr;  // the scene this node belongs to; scenes outlive their nodes' use
    // Shared by every node of one document (most nodes of a world hold the same URL).
    std::shared_ptr<const std::string> relativeUrl_;
    // Values by entry index; null where the node still has the type's initial value.
    std::unique_ptr<std::unique_ptr<VrmlField>[]> values_;
    std::unique_ptr<Extras> extras_;
    std::uint32_t valueCount_ = 0;
    std::uint32_t revision_ = 0;
    bool attached_ = false;       // addToScene ran (guards shared subtrees against double visits)
};
