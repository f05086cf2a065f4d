// VrpServer: the VR protocol server — remote viewer clients register for a world over UDP and follow its changes.
#pragma once

#include "net/DatagramSocket.h"
#include "net/SocketWatch.h"
#include "net/VrpMessages.h"
#include "scene/RemoteViewers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class StreamWriter;

namespace tarnview {

struct ModuleState;

// Delivery is stop-and-wait: before a notification goes out, every client has acknowledged what
// it was sent, or has been dropped after TransportTimeout seconds of silence.
class VrpServer : public RemoteViewers {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the socket; a SocketException reaches the caller. receiveWait bounds each wait for a
    // datagram while acknowledgements are outstanding.
    VrpServer(std::uint16_t port, ModuleState& state, std::chrono::milliseconds receiveWait = std::chrono::seconds(1));

    // Handles every datagram that has already arrived; never waits.
    void poll();

    void notifyFieldChanged(World& world, const std::string& nodeName, const std::string& fieldName) override;
    void notifyWatchChanged(World& world, const std::string& nodeName, const std::string& fieldName, bool on) override;
    void notifyWorldReloaded(World& world) override;
    void notifyNodeAdded(World& world, const std::string& parentNode, const std::string& parentField,
                         const std::string& nodeName, const std::string& nodeType) override;
    int remoteCount(const World& world) const override;

    std::uint16_t port() const { return socket_.port(); }
    int descriptor() const noexcept { return socket_.descriptor(); }

private:
    struct Client {
        SocketAddress address;
        std::int32_t sent = 0;
        std::int32_t acknowledged = 0;
        std::uint32_t world = 0;
        Clock::time_point lastHeard;
        bool outstanding() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(sent) -
                                                                    static_cast<std::uint32_t>(acknowledged)) > 0; }
    };

    // Receives at most one datagram within wait and handles it.
    void receiveOne(std::chrono::milliseconds wait);
    void handle(std::span<const std::uint8_t> datagram, const SocketAddress& from);
    void handleHello(const vrp::IncomingMessage& message, const SocketAddress& from);
    void handleFieldChanged(const vrp::IncomingMessage& message, Client& client);
    void replyWorldList(const SocketAddress& from);
    void waitForAcknowledgements();
    // Sends to every client of world, each message numbered with the client's next sequence number.
    void tellClientsOf(const World& world, int type, const std::function<void(StreamWriter&)>& body);
    void send(const SocketAddress& to, const StreamWriter& message);
    bool worldIsVisibleTo(std::uint32_t identifier, const SocketAddress& from) const;

    DatagramSocket socket_;
    ModuleState& state_;
    std::chrono::milliseconds receiveWait_;
    std::vector<Client> clients_;  // in registration order
    SocketWatch watch_;
};

}  // namespace tarnview
