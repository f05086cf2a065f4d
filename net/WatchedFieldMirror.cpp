// Change detection for watched fields by node revisions.
#include "net/WatchedFieldMirror.h"

#include "net/LiveJson.h"
#include "state/World.h"
#include "vrml/VrmlField.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <iterator>

namespace tarnview {

std::string WatchedFieldMirror::messageOf(const std::shared_ptr<VrmlNode>& node, const std::string& nodeName,
                                          const std::string& fieldName) {
    const VrmlField* field = node ? node->getField(fieldName) : nullptr;
    return field != nullptr ? live::fieldChangedMessage(nodeName, fieldName, *field) : std::string();
}

std::vector<std::string> WatchedFieldMirror::changes(std::uint32_t worldId, World& world,
                                                     const std::vector<WatchedField>& watches) {
    std::vector<std::string> messages;
    for (const auto& [nodeName, fieldName] : watches) {
        const std::shared_ptr<VrmlNode> node = world.scene().findNode(nodeName);
        // try_emplace creates an empty record the first time a pair is seen, and isNew reports
        // that case.
        const auto [entry, isNew] = seen_.try_emplace(Key{worldId, nodeName, fieldName});
        Seen& seen = entry->second;
        // Pointers to one object are equal when neither owner_before the other. The expired check
        // keeps a never-set record or a destroyed node from counting as the same, so a node
        // replaced by another of the same name is read again.
        const bool sameNode = !seen.node.owner_before(node) && !node.owner_before(seen.node) && !seen.node.expired();
        if (!isNew && sameNode && node && node->revision() == seen.revision) continue;
        std::string message = messageOf(node, nodeName, fieldName);
        // A first sighting, a missing node or field, or an unchanged message produces nothing, yet
        // the record is still refreshed below.
        if (!isNew && !message.empty() && message != seen.message) messages.push_back(message);
        seen = Seen{node, node ? node->revision() : 0, std::move(message)};
    }
    return messages;
}

// Refreshes an existing record to the current state; a pair not yet seen is left for changes to
// record first.
void WatchedFieldMirror::told(std::uint32_t worldId, const std::string& nodeName, const std::string& fieldName,
                              World& world) {
    const auto found = seen_.find(Key{worldId, nodeName, fieldName});
    if (found == seen_.end()) return;
    const std::shared_ptr<VrmlNode> node = world.scene().findNode(nodeName);
    found->second = Seen{node, node ? node->revision() : 0, messageOf(node, nodeName, fieldName)};
}

void WatchedFieldMirror::forget(std::uint32_t worldId) {
    // Keys sort by world identifier first, so one world's records form a single run from this
    // lower bound, which the loop walks to its end.
    const auto first = seen_.lower_bound(Key{worldId, std::string(), std::string()});
    auto last = first;
    while (last != seen_.end() && std::get<0>(last->first) == worldId) ++last;
    seen_.erase(first, last);
}

}  // namespace tarnview
