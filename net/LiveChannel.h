// LiveChannel: the WebSocket clients of /worlds/N/live, told of a world's changes as JSON.
#pragma once

#include "scene/RemoteViewers.h"

#include <cstdint>
#include <memory>

namespace tarnview {

struct HttpRequest;
struct ModuleState;

// Mirrors the VR protocol's notifications to browsers, then passes each on to the VR protocol
// server when one runs. Runs from the HTTP server's poll and from socket watches on the main
// context; it has no thread of its own.
class LiveChannel : public RemoteViewers {
public:
    static constexpr int maxSessions = 64;

    explicit LiveChannel(ModuleState& state);
    ~LiveChannel() override;
    LiveChannel(const LiveChannel&) = delete;
    LiveChannel& operator=(const LiveChannel&) = delete;

    // Takes over an accepted connection (its descriptor) whose request asked for the WebSocket
    // upgrade of world's live path, and answers the handshake. False, with the descriptor closed,
    // when every session is taken.
    bool adopt(int descriptor, const HttpRequest& request, std::uint32_t world);
    // Runs what the sockets allow now: handshakes, messages out, closes in. Never waits.
    void poll() noexcept;
    int sessionCount() const noexcept;
    // Tells browsers of the watched fields that changed inside their worlds (routes, scripts,
    // sensors) since the last pass; the background pass calls it after the worlds are updated.
    void mirrorWatchedFields();

    void notifyFieldChanged(World& world, const std::string& nodeName, const std::string& fieldName) override;
    void notifyWatchChanged(World& world, const std::string& nodeName, const std::string& fieldName, bool on) override;
    void notifyWorldReloaded(World& world) override;
    void notifyNodeAdded(World& world, const std::string& parentNode, const std::string& parentField,
                         const std::string& nodeName, const std::string& nodeType) override;
    // The VR protocol's clients; browsers are not counted.
    int remoteCount(const World& world) const override;

private:
    void tell(const World& world, const std::string& message);

    struct Sessions;
    ModuleState& state_;
    std::unique_ptr<Sessions> sessions_;
};

}  // namespace tarnview
