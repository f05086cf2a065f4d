// VrmlNode: one node of a scene — its type, name, field values, routes and event handling.
#pragma once

#include "VrmlField.h"
#include "VrmlNodeType.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VrmlNamespace;
class VrmlScene;
class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;
using VrmlNodeWeak = std::weak_ptr<VrmlNode>;

class VrmlNode : public std::enable_shared_from_this<VrmlNode> {
public:
    // A ROUTE leaving this node: fromEventOut of this node to toEventIn of toNode.
    struct Route {
        std::string fromEventOut;
        VrmlNodeWeak toNode;
        std::string toEventIn;
    };

    VrmlNode(const VrmlNodeType& type, VrmlScene* scene);
    virtual ~VrmlNode();
    VrmlNode(const VrmlNode&) = delete;
    VrmlNode& operator=(const VrmlNode&) = delete;

    const VrmlNodeType& nodeType() const { return *type_; }
    const std::string& name() const { return name_; }
    // Names the node in ns (DEF); an empty name unnames it.
    void setName(const std::string& name, VrmlNamespace* ns = nullptr);

    // Interface queries; the int ones give the type code or 0.
    VrmlField* getField(std::string_view fieldName);              // fields and exposedFields
    const VrmlField* getField(std::string_view fieldName) const;
    int hasField(std::string_view fieldName) const;
    virtual int hasEventIn(std::string_view eventName) const;
    virtual int hasEventOut(std::string_view eventName) const;
    // The current value of an eventOut ("x", "x_changed" of an exposedField x, or a pure eventOut's
    // last sent value); nullptr when the node has no such eventOut.
    virtual const VrmlField* getEventOut(std::string_view eventName) const;

    // Sets a field's value directly (parsing, editing); false when the name or type does not fit.
    virtual bool setField(std::string_view fieldName, const VrmlField& value);

    // Event delivery: an event arriving at one of this node's eventIns at the given time.
    virtual void eventIn(double timeStamp, std::string_view eventName, const VrmlField& value);
    // Sends value out of the named eventOut at timeStamp along every route leaving it.
    void eventOut(double timeStamp, std::string_view eventName, const VrmlField& value);

    // Routes leaving this node.
    void addRoute(std::string_view fromEventOut, const VrmlNodePtr& toNode, std::string_view toEventIn);
    void deleteRoute(std::string_view fromEventOut, const VrmlNode* toNode, std::string_view toEventIn);
    const std::vector<Route>& routes() const { return routes_; }

    // Change tracking: a node is modified when something drawn may have changed.
    void setModified();
    void clearModified() { modified_ = false; }
    bool isModified() const { return modified_; }

    // Attaches this node (and its subtree) to a scene; relativeUrl resolves its URL fields.
    virtual void addToScene(VrmlScene* scene, const std::string& relativeUrl);
    VrmlScene* scene() const { return scene_; }

    // Child nodes held in SFNode/MFNode fields, in field order.
    void forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const;

    // Downcasts for the node kinds the rest of the system treats specially.
    virtual class VrmlNodeGroup* toGroup() { return nullptr; }
    virtual class VrmlNodeTransform* toTransform() { return nullptr; }
    virtual class VrmlNodeViewpoint* toViewpoint() { return nullptr; }
    virtual class VrmlNodeScript* toScript() { return nullptr; }
    virtual class VrmlNodeProto* toProto() { return nullptr; }

protected:
    // Field values by the index of their entry in nodeType().entries() (null for event entries).
    VrmlField* fieldAt(int index) { return values_[index].get(); }
    const VrmlField* fieldAt(int index) const { return values_[index].get(); }
    template <typename F> F& fieldAs(int index) { return static_cast<F&>(*values_[index]); }
    template <typename F> const F& fieldAs(int index) const { return static_cast<const F&>(*values_[index]); }

private:
    std::shared_ptr<const VrmlNodeType> type_;
    std::string name_;
    VrmlScene* scene_ = nullptr;  // the scene this node belongs to; scenes outlive their nodes' use
    std::vector<std::unique_ptr<VrmlField>> values_;
    std::vector<Route> routes_;
    bool modified_ = false;
};
