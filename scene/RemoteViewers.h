// RemoteViewers: what the scene commands tell the remote viewer clients of a world (the VR protocol).
#pragma once

#include <string>

namespace tarnview {

class World;
struct ModuleState;

// The VR protocol server implements this. A notification may hold the command up while the server
// waits for its clients to acknowledge earlier messages.
class RemoteViewers {
public:
    virtual ~RemoteViewers() = default;

    // A field of a named node was written from the host.
    virtual void notifyFieldChanged(World& world, const std::string& nodeName, const std::string& fieldName) = 0;
    // SetWatch ran for this node and field (whether or not the watch list changed).
    virtual void notifyWatchChanged(World& world, const std::string& nodeName, const std::string& fieldName, bool on) = 0;
    // The world was read again from its file.
    virtual void notifyWorldReloaded(World& world) = 0;
    // AddNode added a node; the four texts are passed on as the host gave them.
    virtual void notifyNodeAdded(World& world, const std::string& parentNode, const std::string& parentField,
                                 const std::string& nodeName, const std::string& nodeType) = 0;
    // How many remote clients view the world.
    virtual int remoteCount(const World& world) const = 0;
};

// The running VR protocol server's notifications; nullptr while no server runs, and then nobody is
// told anything.
RemoteViewers* runningRemoteViewers(ModuleState& state) noexcept;

}  // namespace tarnview
