// The live channel: WebSocket sessions on Boost.Beast, run by polling an io_context from the pass.
#include "net/LiveChannel.h"

#include "net/HttpRequest.h"
#include "net/LiveJson.h"
#include "net/SocketWatch.h"
#include "net/VrpServer.h"
#include "net/WatchedFieldMirror.h"
#include "state/ModuleState.h"
#include "vrml/VrmlField.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <algorithm>
#include <deque>
#include <vector>

namespace tarnview {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using Upgrade = beast::http::request<beast::http::empty_body>;

// A browser that does not take its messages is dropped before it holds this many.
constexpr std::size_t maxWaitingMessages = 1024;

// One browser's WebSocket on the channel's shared io_context. It is always owned through
// shared_ptr, and each pending read, write or handshake handler holds a copy from
// shared_from_this, so a session erased from the channel's list lives on until its last handler
// has run.
class LiveSession : public std::enable_shared_from_this<LiveSession> {
public:
    LiveSession(asio::io_context& io, std::uint32_t world) : socket_(io), world_(world) {}

    std::uint32_t world() const noexcept { return world_; }
    bool finished() const noexcept { return finished_; }

    // The HTTP server has already parsed the request, so Beast never sees its bytes; it is rebuilt
    // here as the upgrade request that async_accept answers. shared_from_this needs the session to
    // be owned by a shared_ptr already, which adopt's make_shared ensures.
    bool start(int descriptor, const HttpRequest& request, const std::function<void()>& wake) {
        beast::error_code error;
        socket_.next_layer().assign(asio::ip::tcp::v4(), descriptor, error);
        if (error) {
            ::close(descriptor);
            return false;
        }
        Upgrade upgrade;
        upgrade.method(beast::http::verb::get);
        upgrade.target(request.path);
        upgrade.version(11);
        // Every header is copied, Sec-WebSocket-Key among them, since the handshake answer is
        // computed from the request's headers.
        for (const auto& [name, value] : request.headers) upgrade.insert(name, value);
        // A closing or silent browser makes the socket readable; the watch runs the channel then.
        watch_ = SocketWatch(descriptor, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), wake);
        // Outgoing messages go out as text frames, as the JSON messages are.
        socket_.text(true);
        socket_.async_accept(upgrade, [self = shared_from_this()](beast::error_code e) { self->accepted(e); });
        return true;
    }

    // A message after finish is dropped. A browser holding 1024 unsent messages ends the session
    // instead of letting the queue grow. Beast allows one outstanding write per stream, so
    // writing_ gates writeNext, and before the handshake (open_ false) messages only queue.
    void send(std::string message) {
        if (finished_) return;
        if (outbox_.size() >= maxWaitingMessages) {
            finish();
            return;
        }
        outbox_.push_back(std::move(message));
        if (open_ && !writing_) writeNext();
    }

    // Closing the TCP socket makes Asio complete the pending read and write with an error on a
    // later poll; their handlers call finish again, which only repeats these steps. finished_ is
    // what LiveChannel::poll erases by, and dropping the watch stops GLib from running the channel
    // for this descriptor.
    void finish() noexcept {
        finished_ = true;
        watch_.reset();
        beast::error_code ignored;
        socket_.next_layer().close(ignored);
    }

private:
    // On a good handshake, the read loop starts and anything queued meanwhile (at least the hello
    // message adopt queued) is sent.
    void accepted(beast::error_code error) {
        if (error) return finish();
        open_ = true;
        readNext();
        if (!outbox_.empty() && !writing_) writeNext();
    }

    // What a browser sends is not used; reading it answers pings and notices the close.
    void readNext() {
        // Each completed message is discarded and the next read issued; the chain keeps the
        // session alive until an error, including the one finish causes, ends it.
        socket_.async_read(input_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->finish();
            self->input_.consume(self->input_.size());
            self->readNext();
        });
    }

    // Precondition: outbox_ is not empty and no write is pending. The front message stays queued
    // until its write completes, because the buffer must stay valid during the asynchronous write.
    void writeNext() {
        writing_ = true;
        socket_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->writing_ = false;
            if (error) return self->finish();
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->writeNext();
        });
    }

    websocket::stream<asio::ip::tcp::socket> socket_;
    std::uint32_t world_;
    beast::flat_buffer input_;
    std::deque<std::string> outbox_;
    // True once the handshake succeeded; until then send only queues.
    bool open_ = false;
    bool writing_ = false;
    bool finished_ = false;
    SocketWatch watch_;
};

}  // namespace

// Kept out of the header, so that LiveChannel.h needs no Boost includes.
struct LiveChannel::Sessions {
    // Declared first, so that it is destroyed last: the sessions' sockets belong to it.
    asio::io_context io{1};
    std::vector<std::shared_ptr<LiveSession>> open;
    // Consulted by world identifier: changes gives messages to send, told and forget are called as
    // browsers are told directly or a world reloads.
    WatchedFieldMirror mirror;

    // The identifiers of the worlds that open sessions follow, each once.
    std::vector<std::uint32_t> followedWorlds() const {
        // A linear search per session; with at most 64 sessions the list stays short.
        std::vector<std::uint32_t> worlds;
        for (const std::shared_ptr<LiveSession>& session : open)
            if (std::ranges::find(worlds, session->world()) == worlds.end()) worlds.push_back(session->world());
        return worlds;
    }
};

LiveChannel::LiveChannel(ModuleState& state) : state_(state), sessions_(std::make_unique<Sessions>()) {}

// Every session is finished first, so no operation can still be waiting on a socket. Their aborted
// handlers each hold a session, and polling runs them so those sessions are released before io is
// destroyed. restart is needed because a poll that ran out of work leaves the context stopped.
LiveChannel::~LiveChannel() {
    for (const std::shared_ptr<LiveSession>& session : sessions_->open) session->finish();
    // The aborted operations hold their sessions until they have run.
    sessions_->io.restart();
    sessions_->io.poll();
    sessions_->open.clear();
}

bool LiveChannel::adopt(int descriptor, const HttpRequest& request, std::uint32_t world) {
    // Finished sessions are erased first, so a place freed by a closed browser counts: with 64
    // open and one finished, the new browser still fits.
    poll();
    if (sessionCount() >= maxSessions) {
        ::close(descriptor);
        return false;
    }
    auto session = std::make_shared<LiveSession>(sessions_->io, world);
    // Queued before the handshake starts, so hello is always the first message a browser receives.
    session->send(live::helloMessage(world));
    // On failure start has already closed the descriptor, and the session, with no operation
    // pending, is freed when this function returns.
    if (!session->start(descriptor, request, [this] { poll(); })) return false;
    sessions_->open.push_back(std::move(session));
    // Runs the handshake answer's write at once if the socket takes it.
    poll();
    return true;
}

// restart clears the stopped state the previous poll left; poll then runs only handlers that are
// ready now. Erasing finished sessions afterwards only drops the list's reference: one with a
// handler still pending lives in that handler.
void LiveChannel::poll() noexcept {
    try {
        sessions_->io.restart();
        sessions_->io.poll();
    } catch (const std::exception&) {
        // Handlers do not throw; a failure of the io_context itself leaves the sessions to their
        // watches and the next pass.
    }
    std::erase_if(sessions_->open, [](const std::shared_ptr<LiveSession>& s) { return s->finished(); });
}

int LiveChannel::sessionCount() const noexcept { return static_cast<int>(sessions_->open.size()); }

void LiveChannel::tell(const World& world, const std::string& message) {
    bool told = false;
    for (const std::shared_ptr<LiveSession>& session : sessions_->open) {
        // Sessions are matched by World address looked up from their identifier, so a session
        // whose world is no longer registered (find gives nullptr) matches no world.
        if (state_.worlds.find(session->world()) != &world) continue;
        session->send(message);
        told = true;
    }
    // Polled only when a message was queued, to start its write now instead of on the next pass.
    if (told) poll();
}

void LiveChannel::mirrorWatchedFields() {
    // Without any watch there is nothing to mirror, and the worlds are not visited.
    if (state_.watches.empty()) return;
    for (const std::uint32_t identifier : sessions_->followedWorlds()) {
        World* world = state_.worlds.find(identifier);
        // A world followed by a session but no longer registered is skipped.
        if (world == nullptr) continue;
        for (const std::string& message : sessions_->mirror.changes(identifier, *world, state_.watches))
            tell(*world, message);
    }
}

void LiveChannel::notifyFieldChanged(World& world, const std::string& nodeName, const std::string& fieldName) {
    const VrmlNodePtr node = world.scene().findNode(nodeName);
    const VrmlField* field = node ? node->getField(fieldName) : nullptr;
    // A missing node or field sends browsers nothing, but the mirror and the VR protocol server
    // are still told of the change.
    if (field != nullptr) tell(world, live::fieldChangedMessage(nodeName, fieldName, *field));
    for (const std::uint32_t identifier : sessions_->followedWorlds())
        if (state_.worlds.find(identifier) == &world) sessions_->mirror.told(identifier, nodeName, fieldName, world);
    if (state_.vrpServer) state_.vrpServer->notifyFieldChanged(world, nodeName, fieldName);
}

void LiveChannel::notifyWatchChanged(World& world, const std::string& nodeName, const std::string& fieldName, bool on) {
    tell(world, live::watchChangedMessage(nodeName, fieldName, on));
    if (state_.vrpServer) state_.vrpServer->notifyWatchChanged(world, nodeName, fieldName, on);
}

void LiveChannel::notifyWorldReloaded(World& world) {
    bool told = false;
    for (const std::shared_ptr<LiveSession>& session : sessions_->open) {
        if (state_.worlds.find(session->world()) != &world) continue;
        // Called once per session, so an identifier followed by three browsers is forgotten three
        // times; each session gets the reload message carrying its own identifier.
        sessions_->mirror.forget(session->world());
        session->send(live::worldReloadedMessage(session->world()));
        told = true;
    }
    if (told) poll();
    if (state_.vrpServer) state_.vrpServer->notifyWorldReloaded(world);
}

void LiveChannel::notifyNodeAdded(World& world, const std::string& parentNode, const std::string& parentField,
                                  const std::string& nodeName, const std::string& nodeType) {
    tell(world, live::nodeAddedMessage(parentNode, parentField, nodeName, nodeType));
    if (state_.vrpServer) state_.vrpServer->notifyNodeAdded(world, parentNode, parentField, nodeName, nodeType);
}

int LiveChannel::remoteCount(const World& world) const {
    // Browsers on this channel are not counted; without a VR protocol server the count is 0.
    return state_.vrpServer ? state_.vrpServer->remoteCount(world) : 0;
}

}  // namespace tarnview
