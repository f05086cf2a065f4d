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

void VrmlNamespace::addNodeName(const VrmlNodePtr& node) {
    if (!node || node->name().empty()) return;
    auto [it, inserted] = byName_.try_emplace(node->name(), node);
    if (inserted)
        order_.push_back(node->name());
    else
        it->second = node;
}

void VrmlNamespace::removeNodeName(const VrmlNode& node) {
    auto it = byName_.find(node.name());
    if (it == byName_.end()) return;
    const VrmlNodePtr current = it->second.lock();
    if (current && current.get() != &node) return;   // the name now belongs to another node
    byName_.erase(it);
    std::erase(order_, node.name());
}

VrmlNodePtr VrmlNamespace::findNode(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.lock();
}

std::vector<VrmlNodePtr> VrmlNamespace::nodes() const {
    std::vector<VrmlNodePtr> out;
    out.reserve(order_.size());
    for (const std::string& name : order_) {
        auto it = byName_.find(name);
        if (it == byName_.end()) continue;
        if (VrmlNodePtr n = it->second.lock()) out.push_back(std::move(n));
    }
    return out;
}
