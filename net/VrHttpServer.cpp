// The HTTP server: connection slots, reading, routing and answering.
#include "net/VrHttpServer.h"

#include "net/HttpRequest.h"
#include "net/ServedFiles.h"
#include "net/SocketException.h"
#include "state/ModuleState.h"
#include "vrml/Doc2.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace tarnview {

namespace {

constexpr std::string_view worldsPrefix = "/worlds/";
// The first occurrence in the world page template is replaced by the applet block.
constexpr std::string_view pageMarker = "<lumoraclient>";

// The number atoi reads at the start of text (0 when there is none), without atoi's overflow.
std::uint32_t leadingNumber(std::string_view text) {
    // For example " 12x" gives 12, "-3" gives 0, "4294967296" gives 0 and "abc" gives 0.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Checked after every digit, so value never exceeds 0xffffffff*10+9 and the 64-bit sum
        // cannot overflow.
        if (value > 0xffffffffu) return 0;
    }
    return negative ? 0 : static_cast<std::uint32_t>(value);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Compares ASCII letters without regard to case, so "WebSocket" equals "websocket".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

VrHttpServer::VrHttpServer(std::uint16_t port, ModuleState& state, std::chrono::milliseconds requestTimeout)
    : listening_(port), state_(state), requestTimeout_(requestTimeout), live_(state) {
    watchListening();
}

void VrHttpServer::watchListening() {
    listenWatch_ = SocketWatch(listening_.descriptor(), G_IO_IN, [this] { pollFromWatch(); });
}

// GLib's frames are C, so no exception may leave a watch's callback.
void VrHttpServer::pollFromWatch() noexcept {
    try {
        poll();
    } catch (const std::exception&) {
        // The background pass polls again within 20 ms and reports what still fails.
    }
}

VrHttpServer::~VrHttpServer() = default;

// Each pass accepts first, then serves each slot, then runs the live channel, and last adjusts the
// listening watch to the new count.
void VrHttpServer::poll() {
    acceptWaiting();
    for (std::unique_ptr<HttpConnection>& slot : slots_) {
        if (!slot) continue;
        bool keep = false;
        try {
            keep = serve(*slot);
        } catch (const SocketException&) {
            keep = false;  // this connection alone ends; the others are served on
        }
        if (!keep) {
            // Resetting the slot destroys the connection with its socket and its watch.
            slot.reset();
            --count_;
        }
    }
    live_.poll();
    // A full server leaves new clients in the listen queue; a watch on it would fire on every
    // iteration of the main context and spin.
    if (count_ >= maxConnections) {
        listenWatch_.reset();
    } else if (!listenWatch_.active()) {
        watchListening();
    }
}

// count_ below maxConnections means at least one slot is empty, so the loop below always finds a
// place. A client that left before it was taken gives an empty socket and is skipped.
void VrHttpServer::acceptWaiting() {
    // With every slot taken, new clients wait in the system's listen queue.
    while (count_ < maxConnections && listening_.hasPendingConnection()) {
        ConnectionSocket socket = listening_.accept();
        if (!socket.isOpen()) continue;
        for (std::unique_ptr<HttpConnection>& slot : slots_) {
            if (slot) continue;
            // The deadline counts from acceptance: a client that connects and says nothing gets
            // 408 once it passes.
            slot = std::make_unique<HttpConnection>(std::move(socket), HttpConnection::Clock::now() + requestTimeout_);
            // The request usually arrives after the connection is taken; without a watch on the
            // connection itself, it would wait for the next pass or the next client.
            slot->watch = SocketWatch(slot->socket.descriptor(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                      [this] { pollFromWatch(); });
            ++count_;
            break;
        }
    }
}

// A connection is either reading its request or sending its answer. False closes it: after the
// answer is fully sent, on error, or when the answer is too slow.
bool VrHttpServer::serve(HttpConnection& connection) {
    if (!connection.answering && !readRequest(connection)) return false;
    if (connection.answering) {
        if (!flush(connection)) return false;
    }
    if (HttpConnection::Clock::now() > connection.deadline) {
        // Too slow to ask: told so. Too slow to take the answer: dropped.
        if (connection.answering) return false;
        // startAnswer gives the 408 answer a fresh deadline for its own sending.
        startAnswer(connection, errorPage(408, "The request did not arrive in time.").serialize());
        return flush(connection);
    }
    return true;
}

// Reads until the socket has nothing more now; several chunks may arrive in one pass and go to the
// reader in order.
bool VrHttpServer::readRequest(HttpConnection& connection) {
    std::array<std::uint8_t, 4096> buffer;
    for (;;) {
        const long got = connection.socket.receiveAvailable(buffer);
        if (got == 0) return true;   // the rest comes in a later pass
        if (got < 0) return false;   // the peer closed before its request was complete
        try {
            connection.reader.feed(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        } catch (const HttpException& error) {
            // Status 0 means the request cannot be answered at all; the connection closes
            // silently.
            if (error.status() == 0) return false;
            HttpResponse refusal = errorPage(error.status(), error.what());
            refusal.setHeader("Connection", "close");
            startAnswer(connection, refusal.serialize());
            return true;
        }
        if (connection.reader.complete()) {
            const HttpRequest request = connection.reader.take();
            // Once adopt has the descriptor, the connection is done here, and false frees its
            // slot.
            if (upgradeToLive(connection, request)) return false;
            std::optional<HttpResponse> response = handleRequest(connection, request);
            // nullopt closes without an answer, for example when no world page template is found.
            if (!response) return false;
            response->setHeader("Connection", "close");
            startAnswer(connection, response->serialize());
            return true;
        }
    }
}

// The watch switches to writability, so the answer goes out as the socket accepts it; the deadline
// restarts for sending.
void VrHttpServer::startAnswer(HttpConnection& connection, std::string bytes) {
    connection.output = std::move(bytes);
    connection.sent = 0;
    connection.answering = true;
    connection.deadline = HttpConnection::Clock::now() + requestTimeout_;
    connection.watch = SocketWatch(connection.socket.descriptor(), G_IO_OUT, [this] { pollFromWatch(); });
}

// True while bytes remain to be sent in a later pass; false once everything is sent, which closes
// the connection.
bool VrHttpServer::flush(HttpConnection& connection) {
    while (connection.sent < connection.output.size()) {
        const auto rest = std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(connection.output.data()) + connection.sent,
            connection.output.size() - connection.sent);
        const std::size_t taken = connection.socket.sendAvailable(rest);
        if (taken == 0) return true;  // the system's buffer is full; more in a later pass
        connection.sent += taken;
    }
    return false;  // all sent: one answer per connection
}

std::optional<HttpResponse> VrHttpServer::handleRequest(const HttpConnection& connection, const HttpRequest& request) {
    const std::string& path = request.path;
    if (request.method != "GET") return errorPage(501, "Specified feature is not supported by this server.");
    // The root is redirected to index.html instead of being read as a file.
    if (path == "/") return moved("index.html");
    if (path == "/worldlist.html") return pageResponse(worldListPage(connection.socket.peerIsLocal()));
    if (path.compare(0, worldsPrefix.size(), worldsPrefix) != 0) {
        // The path keeps its leading slash; readServedFile joins it after a slash, and realpath
        // resolves the doubled separator.
        std::optional<std::string> bytes = readServedFile(mainPageDirectory_, path);
        if (!bytes) return notFound(path);
        return fileResponse(std::move(*bytes), path);
    }
    return worldResponse(connection, request);
}

// True only for a GET whose Upgrade header is websocket, case aside, on "/worlds/N/live". Both
// "/worlds/3/live" and "/worlds/3x/live" give world 3; "/worlds/3/live/x" is not an upgrade.
bool VrHttpServer::upgradeToLive(HttpConnection& connection, const HttpRequest& request) {
    const std::string* upgrade = request.header("Upgrade");
    if (request.method != "GET" || upgrade == nullptr || !equalsIgnoringCase(*upgrade, "websocket")) return false;
    const std::string& path = request.path;
    if (path.compare(0, worldsPrefix.size(), worldsPrefix) != 0) return false;
    const std::string_view afterPrefix = std::string_view(path).substr(worldsPrefix.size());
    const std::size_t slash = afterPrefix.find('/');
    if (slash == std::string_view::npos || afterPrefix.substr(slash) != "/live") return false;
    const std::uint32_t identifier = leadingNumber(afterPrefix);
    // A world the peer may not see gets the plain answer (404) instead.
    if (accessibleWorld(identifier, connection.socket.peerIsLocal()) == nullptr) return false;
    // adopt's result is not needed: when every session is taken, adopt has closed the descriptor,
    // so the connection ends either way.
    live_.adopt(connection.socket.release(), request, identifier);
    return true;
}

World* VrHttpServer::accessibleWorld(std::uint32_t identifier, bool peerIsLocal) const {
    World* world = state_.worlds.find(identifier);
    // Only a world with an open scene is served; a remote peer also needs the world's remote view
    // on.
    if (world == nullptr || world->scene().openCount() < 1) return nullptr;
    if (!world->remoteView() && !peerIsLocal) return nullptr;
    return world;
}

// For "/worlds/2/textures/a.png", rest is "/textures/a.png" and "textures/a.png" is read from the
// scene's URL directory. "/worlds/2" leaves rest empty and names the directory itself, which is
// not a regular file, so it gives 404.
std::optional<HttpResponse> VrHttpServer::worldResponse(const HttpConnection& connection, const HttpRequest& request) {
    const std::string& path = request.path;
    const std::string_view afterPrefix = std::string_view(path).substr(worldsPrefix.size());
    const std::uint32_t identifier = leadingNumber(afterPrefix);
    World* world = accessibleWorld(identifier, connection.socket.peerIsLocal());
    if (world == nullptr) return notFound(path);
    const std::size_t slash = afterPrefix.find('/');
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : afterPrefix.substr(slash);
    if (rest == "/world.wrl") {
        std::ostringstream text;
        // The text is saved from the scene as it is now, not read from a file.
        world->scene().save(text);
        return textResponse(200, "model/vrml", text.str());
    }
    if (rest == "/index.html") return worldPage(*world, identifier);
    std::string directory = world->scene().urlDoc()->urlPath();
    if (directory.empty()) directory = ".";
    std::optional<std::string> bytes = readServedFile(directory, rest.empty() ? rest : rest.substr(1));
    if (!bytes) return notFound(path);
    return fileResponse(std::move(*bytes), path);
}

std::string VrHttpServer::worldListPage(bool peerIsLocal) const {
    std::string body;
    body.reserve(2048);
    body += "<html><body>\r\n";
    body += "<p>Worlds currently available:<ul>\r\n";
    for (const WorldRegistry::Identifier identifier : state_.worlds.identifiers()) {
        // The list shows only worlds this peer may open, with each description HTML-escaped.
        World* world = accessibleWorld(identifier, peerIsLocal);
        if (world == nullptr) continue;
        body += "<li><a href=\"/worlds/" + std::to_string(identifier) + "/index.html\" target=\"_top\">";
        body += escapeHtml(world->scene().getDesc());
        body += "</a></li>\r\n";
    }
    body += "</ul></p></body></html>\r\n";
    return body;
}

std::optional<HttpResponse> VrHttpServer::worldPage(World& world, std::uint32_t identifier) {
    std::string directory = world.scene().urlDoc()->urlPath();
    if (directory.empty()) directory = ".";
    // The world's own template is preferred; the main page directory's is the fallback, and
    // nullopt when neither exists closes the connection without an answer.
    std::optional<std::string> page = readServedFile(directory, "worldpage.html");
    if (!page) page = readServedFile(mainPageDirectory_, "worldpage.html");
    if (!page) return std::nullopt;
    // The template is text up to its first zero byte.
    page->resize(std::min(page->size(), page->find('\0')));

    std::string block;
    block += "<applet code=\"com.corvane.lumora.client.AppVR\" ";
    block += "archive=\"../../lumclient.jar\" width=\"0\" height=\"0\"";
    block += " mayscript>\r\n";
    block += "\t\t<param name=\"world\" value=\"" + std::to_string(identifier) + "\">\r\n";
    block += "\t\t<param name=\"port\" value=\"" + std::to_string(state_.vrPort) + "\">\r\n";
    if (state_.verbose) block += "\t\t<param name=\"debug\" value=\"on\">\r\n";
    block += "Sorry, your browser does not support Java.\r\n";
    block += "</applet>";

    const std::size_t marker = page->find(pageMarker);
    std::string body;
    body.reserve(2048);
    // Without a marker, the applet block is appended after the whole template.
    if (marker == std::string::npos) {
        body = *page + block;
    } else {
        body = page->substr(0, marker) + block + page->substr(marker + pageMarker.size());
    }
    return pageResponse(std::move(body));
}

}  // namespace tarnview
