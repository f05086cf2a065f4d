// WatchedFieldMirror: which watched field values browsers were last told, so that changes made inside a world reach them too.
#pragma once

#include "state/ModuleState.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class VrmlNode;

namespace tarnview {

// The host's own writes are told by the commands that make them; routes, scripts and sensors
// change fields without a command. Each pass compares the revision of every watched field's node
// with the one seen last, and only a node that changed has its field's value looked at again.
class WatchedFieldMirror {
public:
    // The fieldChanged messages of world's watched fields whose value differs from what was last
    // told or seen. A field seen for the first time is only remembered: the browser loaded it with
    // the world.
    std::vector<std::string> changes(std::uint32_t worldId, World& world, const std::vector<WatchedField>& watches);
    // A change the channel has told browsers already, so that the next pass does not tell it again.
    void told(std::uint32_t worldId, const std::string& nodeName, const std::string& fieldName, World& world);
    // Everything remembered of world (a reloaded world is fetched again as a whole).
    void forget(std::uint32_t worldId);

private:
    struct Seen {
        std::weak_ptr<VrmlNode> node;
        std::uint32_t revision = 0;
        std::string message;
    };
    using Key = std::tuple<std::uint32_t, std::string, std::string>;

    // The current message of the field, or the empty text when the node or field is not there.
    static std::string messageOf(const std::shared_ptr<VrmlNode>& node, const std::string& nodeName,
                                 const std::string& fieldName);

    std::map<Key, Seen> seen_;
};

}  // namespace tarnview
