// Listing a node's interface.
#include "scene/NodeInterface.h"

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeScript.h"

#include <string_view>

namespace tarnview {

namespace {

constexpr std::string_view eventInPrefix = "set_";
constexpr std::string_view eventOutSuffix = "_changed";

// An eventIn "set_x" or "x" of an exposedField x is that field, not an eventIn of its own.
bool eventInNamesField(const VrmlNode& node, std::string_view name) {
    if (node.hasField(name) != 0) return true;
    // The length test keeps the bare name set_ from being checked as an empty name; for
    // set_translation, translation is looked up.
    return name.size() > eventInPrefix.size() && node.hasField(name.substr(eventInPrefix.size())) != 0;
}

// Likewise an eventOut "x_changed" or "x" of an exposedField x.
bool eventOutNamesField(const VrmlNode& node, std::string_view name) {
    if (node.hasField(name) != 0) return true;
    // For translation_changed, translation is looked up.
    return name.size() > eventOutSuffix.size() &&
           node.hasField(name.substr(0, name.size() - eventOutSuffix.size())) != 0;
}

class InterfaceList {
public:
    void add(const VrmlNodeType::Entry& entry, const char* access) {
        // Entries past maxInterfaceEntries are dropped without notice, so the list stops at 1024.
        if (entries_.size() < maxInterfaceEntries) entries_.push_back({entry.name, entry.type, access});
    }
    // Moves the entries out, so a list is taken once.
    std::vector<InterfaceEntry> take() { return std::move(entries_); }

private:
    std::vector<InterfaceEntry> entries_;
};

}  // namespace

std::vector<InterfaceEntry> listNodeInterface(const VrmlNode& node) {
    const VrmlNodeType& type = node.nodeType();
    const VrmlNodeScript* script = node.toScript();
    InterfaceList list;

    // The type's eventIns come first, then the Script node's own, which are not filtered against
    // fields.
    for (const auto* entry : type.eventIns())
        if (!eventInNamesField(node, entry->name)) list.add(*entry, "eventIn");
    if (script != nullptr)
        for (const auto* entry : script->scriptEventIns()) list.add(*entry, "eventIn");

    // The field list is fetched once and walked twice so that every exposedField precedes every
    // plain field.
    const auto fields = type.fields();
    for (const auto* entry : fields)
        if (type.hasExposedField(entry->name) != 0) list.add(*entry, "exposedField");
    for (const auto* entry : fields)
        if (type.hasExposedField(entry->name) == 0) list.add(*entry, "field");
    if (script != nullptr)
        for (const auto* entry : script->scriptFields()) list.add(*entry, "field");

    // eventOuts follow, with the same filtering and Script order as the eventIns.
    for (const auto* entry : type.eventOuts())
        if (!eventOutNamesField(node, entry->name)) list.add(*entry, "eventOut");
    if (script != nullptr)
        for (const auto* entry : script->scriptEventOuts()) list.add(*entry, "eventOut");

    return list.take();
}

}  // namespace tarnview
