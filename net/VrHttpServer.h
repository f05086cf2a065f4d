// VrHttpServer: serves the open worlds, their pages and static files to web browsers, from the host's pass.
#pragma once

#include "net/HttpConnection.h"
#include "net/HttpResponse.h"
#include "net/ListeningSocket.h"
#include "net/LiveChannel.h"
#include "net/SocketWatch.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarnview {

struct ModuleState;
struct HttpRequest;
class World;

class VrHttpServer {
public:
    static constexpr int maxConnections = 64;

    // Opens the listening socket; a SocketException from it reaches the caller. The state gives the
    // world registry and the preferences the world page shows (VR protocol port, verbose).
    VrHttpServer(std::uint16_t port, ModuleState& state,
                 std::chrono::milliseconds requestTimeout = std::chrono::seconds(10));
    virtual ~VrHttpServer();
    VrHttpServer(const VrHttpServer&) = delete;
    VrHttpServer& operator=(const VrHttpServer&) = delete;

    void setMainPageDirectory(std::string directory) { mainPageDirectory_ = std::move(directory); }

    // One service step that never waits: accepts waiting connections into free slots, reads what
    // has arrived, answers complete requests and sends what the system takes. Throws
    // SocketException only when the accept check fails.
    void poll();

    // The answer to a complete request, by the routing order of the server. nullopt: close the
    // connection without an answer (a world page without a template).
    virtual std::optional<HttpResponse> handleRequest(const HttpConnection& connection, const HttpRequest& request);

    int connectionCount() const noexcept { return count_; }
    // The browsers following worlds on /worlds/N/live; the scene commands' notifications go here.
    LiveChannel& live() noexcept { return live_; }
    std::uint16_t port() const { return listening_.port(); }
    int descriptor() const noexcept { return listening_.descriptor(); }

private:
    void acceptWaiting();
    // False when the connection is finished and its slot is to be freed.
    bool serve(HttpConnection& connection);
    bool readRequest(HttpConnection& connection);
    bool flush(HttpConnection& connection);
    void startAnswer(HttpConnection& connection, std::string bytes);
    // Poll as a socket watch runs it: an error is left for the next background pass to report.
    void pollFromWatch() noexcept;
    void watchListening();

    // True when the request asked for a world's live channel and the connection went over to it.
    bool upgradeToLive(HttpConnection& connection, const HttpRequest& request);
    std::optional<HttpResponse> worldResponse(const HttpConnection& connection, const HttpRequest& request);
    std::string worldListPage(bool peerIsLocal) const;
    std::optional<HttpResponse> worldPage(World& world, std::uint32_t identifier);
    World* accessibleWorld(std::uint32_t identifier, bool peerIsLocal) const;

    ListeningSocket listening_;
    ModuleState& state_;
    std::string mainPageDirectory_;
    std::chrono::milliseconds requestTimeout_;
    std::array<std::unique_ptr<HttpConnection>, maxConnections> slots_;
    int count_ = 0;
    LiveChannel live_;
    SocketWatch listenWatch_;  // off while every slot is taken, so a full server does not spin
};

}  // namespace tarnview
