// Writing one host value into a field of a named node, as each element of LMT3SetField does.
#pragma once

#include "qlx.h"

#include <string>

namespace tarnview {

class World;
class RemoteViewers;

// Converts value through the field's host interface, logs the change for recording, delivers it
// as an event at the World's time (or marks the node modified when the name is no eventIn) and
// tells the remote viewers (when remote is not null). Raises "VR:nosuchnode", "VR:nosuchfield" or
// "VR:invfieldval"; the field keeps its value then.
void writeField(World& world, const std::string& nodeName, const std::string& fieldName, const qaArray* value,
                RemoteViewers* remote);

}  // namespace tarnview
