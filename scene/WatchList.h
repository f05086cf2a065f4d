// The watch list: which (node name, field name) pairs remote viewers are told about.
#pragma once

#include "state/ModuleState.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnview {

class RemoteViewers;

// Names are compared exactly; a pair is listed at most once, new pairs at the end. The list holds
// no World: a pair applies to every World with a node and field of those names.
bool isWatched(const std::vector<WatchedField>& watches, std::string_view nodeName, std::string_view fieldName);
void setWatched(std::vector<WatchedField>& watches, std::string_view nodeName, std::string_view fieldName, bool on);

// SetWatch's change: the pair is added or removed, then the remote viewers of world (when remote is
// not null) are told, whether or not the list changed.
void changeWatch(std::vector<WatchedField>& watches, World& world, const std::string& nodeName,
                 const std::string& fieldName, bool on, RemoteViewers* remote);

}  // namespace tarnview
