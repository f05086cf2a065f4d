// Names visible in one file: its PROTO types over the built-ins, and its DEF'd nodes in order.
#include "vrml/VrmlNamespace.h"

#include "vrml/VrmlNode.h"

void VrmlNamespace::addNodeType(VrmlNodeTypePtr type) {
    if (type) protos_.push_back(std::move(type));
}

VrmlNodeTypePtr VrmlNamespace::findType(std::string_view name) const {
    const VrmlNamespace* self = this;
    return findType(std::span(&self, 1), name);
}

VrmlNodeTypePtr VrmlNamespace::findType(std::span<const VrmlNamespace* const> openScopes, std::string_view name) {
    for (auto scope = openScopes.rbegin(); scope != openScopes.rend(); ++scope) {
        // The latest declaration of a name wins, as later DEFs do.
        const auto& protos = (*scope)->protos_;
        for (auto it = protos.rbegin(); it != protos.rend(); ++it)
            if ((*it)->getName() == name) return *it;
    }
    if (const VrmlNodeTypePtr* builtin = VrmlNodeTypeRegistry::builtins().find(name)) return *builtin;
    return nullptr;
}

std::size_t VrmlNamespace::addNodeName(const VrmlNodePtr& node) {
    if (!node || node->name().empty()) return definitions_.size();
    // One lookup: the new definition goes in first, so the index can view its name.
    definitions_.push_back({node->name(), node});
    const auto [it, added] = byName_.try_emplace(definitions_.back().name, definitions_.size() - 1);
    if (added) return it->second;
    definitions_.pop_back();
    Definition& existing = definitions_[it->second];   // a later DEF of the name keeps the name's place
    existing.node = node;
    existing.height = 0;
    return it->second;
}

void VrmlNamespace::removeNodeName(const VrmlNode& node) {
    auto it = byName_.find(node.name());
    if (it == byName_.end()) return;
    Definition& definition = definitions_[it->second];
    const VrmlNodePtr current = definition.node.lock();
    if (current && current.get() != &node) return;   // the name now belongs to another node
    byName_.erase(it);
    definition.node.reset();
    // Names added and removed again and again (host edits) must not pile up empty entries.
    if (definitions_.size() > 64 && byName_.size() < definitions_.size() / 2) compact();
}

void VrmlNamespace::compact() {
    std::deque<Definition> kept;
    byName_.clear();
    for (Definition& definition : definitions_) {
        if (definition.node.expired()) continue;
        kept.push_back(std::move(definition));
        byName_.emplace(kept.back().name, kept.size() - 1);
    }
    definitions_ = std::move(kept);
}

void VrmlNamespace::noteHeight(std::size_t place, const VrmlNode& node, int height) {
    if (place >= definitions_.size()) return;
    Definition& definition = definitions_[place];
    if (definition.node.lock().get() == &node) definition.height = height;   // not a later DEF's
}

int VrmlNamespace::notedHeight(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : definitions_[it->second].height;
}

void VrmlNamespace::reserveNames(std::size_t count) { byName_.reserve(count); }

VrmlNodePtr VrmlNamespace::findNode(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : definitions_[it->second].node.lock();
}

std::vector<VrmlNodePtr> VrmlNamespace::nodes() const {
    std::vector<VrmlNodePtr> out;
    out.reserve(byName_.size());
    for (const Definition& definition : definitions_)
        if (VrmlNodePtr n = definition.node.lock()) out.push_back(std::move(n));
    return out;
}
