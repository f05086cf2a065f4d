// VrmlNodeType: one node type's name and interface (eventIns, exposedFields, fields, eventOuts with
// their type codes and defaults) and the factory that makes its nodes. Built-in types and PROTOs alike.
#pragma once

#include "VrmlField.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VrmlNode;
class VrmlScene;
class VrmlProtoDefinition;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

class VrmlNodeType : public std::enable_shared_from_this<VrmlNodeType> {
public:
    enum class Access { EventIn, ExposedField, Field, EventOut };

    // One row of the interface table. `defaultValue` is set for fields and exposedFields;
    // `initialValue` is what a new node holds for the entry (the default, or an empty value for an
    // eventOut that has not sent yet; null for an eventIn). Nodes share it until their own value
    // differs, so a node costs memory only for what was set on it.
    struct Entry {
        Access access;
        std::string name;
        VrmlField::VrmlFieldType type;
        std::shared_ptr<const VrmlField> defaultValue;
        std::shared_ptr<const VrmlField> initialValue;
    };

    using Factory = std::function<VrmlNodePtr(const VrmlNodeType& type, VrmlScene* scene)>;

    VrmlNodeType(std::string name, Factory factory);
    ~VrmlNodeType();

    const std::string& getName() const { return name_; }

    // Interface building (node type tables, PROTO and EXTERNPROTO declarations, Script nodes).
    void addEventIn(std::string name, VrmlField::VrmlFieldType type);
    void addEventOut(std::string name, VrmlField::VrmlFieldType type);
    void addField(std::string name, VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> defaultValue = nullptr);
    void addExposedField(std::string name, VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> defaultValue = nullptr);

    // The whole table in declaration order, and the three lists the host sees:
    //  eventIns(): the eventIns, then every exposedField under its plain name;
    //  fields(): fields and exposedFields in declaration order;
    //  eventOuts(): the eventOuts, then every exposedField under its plain name.
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<const Entry*> eventIns() const;
    std::vector<const Entry*> fields() const;
    std::vector<const Entry*> eventOuts() const;

    // Type code or 0. hasEventIn answers "set_x" and "x" for an exposedField x; hasEventOut answers
    // "x_changed" and "x". hasField answers fields and exposedFields.
    int hasEventIn(std::string_view name) const;
    int hasEventOut(std::string_view name) const;
    int hasField(std::string_view name) const;
    int hasExposedField(std::string_view name) const;
    int hasInterface(std::string_view name) const;  // any of the four kinds
    const Entry* findEntry(std::string_view name) const;  // plain name, any access
    int fieldIndex(std::string_view name) const;          // index into entries(), -1 when absent
    const VrmlField* defaultValue(std::string_view name) const;
    // Replaces the default of a field or exposedField (an EXTERNPROTO taking its PROTO's defaults);
    // false when there is no such entry or the value's type differs.
    bool setDefaultValue(std::string_view name, std::unique_ptr<VrmlField> value);
    // Index into entries() of the eventIn or exposedField an eventIn name addresses ("set_x", "x"),
    // of the eventOut or exposedField an eventOut name addresses ("x_changed", "x"); -1 when none.
    int eventInIndex(std::string_view name) const;
    int eventOutIndex(std::string_view name) const;
    // "eventIn", "exposedField", "field" or "eventOut".
    static const char* accessName(Access access);

    // Types of the built-in registry live as long as the library (nodes need not keep them alive).
    bool isBuiltin() const { return builtin_; }
    void markBuiltin() { builtin_ = true; }

    // A new node of this type, with every field at its default.
    VrmlNodePtr newNode(VrmlScene* scene = nullptr) const;

    // PROTO types carry their definition (body, IS maps, internal routes); nullptr for built-ins
    // and for EXTERNPROTOs whose definition could not be loaded.
    const VrmlProtoDefinition* protoDefinition() const { return proto_.get(); }
    void setProtoDefinition(std::shared_ptr<VrmlProtoDefinition> definition);
    // An EXTERNPROTO keeps its URL list; `resolved` is false when no URL could be loaded.
    bool isExternProto() const { return !externUrls_.empty(); }
    const std::vector<std::string>& externUrls() const { return externUrls_; }
    void setExternUrls(std::vector<std::string> urls) { externUrls_ = std::move(urls); }

private:
    std::string name_;
    Factory factory_;
    std::vector<Entry> entries_;
    std::shared_ptr<VrmlProtoDefinition> proto_;
    std::vector<std::string> externUrls_;
    bool builtin_ = false;
};

using VrmlNodeTypePtr = std::shared_ptr<VrmlNodeType>;

// The standard's node types by name. Each component file registers its types here.
class VrmlNodeTypeRegistry {
public:
    static const VrmlNodeTypeRegistry& builtins();
    const VrmlNodeTypePtr* find(std::string_view name) const;
    const std::vector<VrmlNodeTypePtr>& all() const { return types_; }
    void add(VrmlNodeTypePtr type);

private:
    std::vector<VrmlNodeTypePtr> types_;
};
