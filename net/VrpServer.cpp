// The VR protocol server: registrations, acknowledgements and notifications.
#include "net/VrpServer.h"

#include "net/SocketException.h"
#include "state/ModuleState.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"
#include "vrml/System.h"
#include "vrml/VrmlField.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarnview {

namespace {

// Reports why a datagram was dropped. It names only the sender's port, converted from network byte
// order, and prints nothing while no system is set.
void debug(const char* what, const SocketAddress& from) {
    if (theSystem != nullptr) theSystem->debug("VRP: datagram ignored (%s) from port %u\n", what, ntohs(from.address.sin_port));
}

// Every outgoing message starts with a 32-bit sequence number and a type byte, the same layout
// readDatagram takes apart. Replies that no client is expected to acknowledge use sequence 0.
StreamWriter header(std::int32_t sequence, int type) {
    StreamWriter out;
    out.WriteInt32(sequence);
    out.WriteByte(type);
    return out;
}

}  // namespace

VrpServer::VrpServer(std::uint16_t port, ModuleState& state, std::chrono::milliseconds receiveWait)
    : socket_(port), state_(state), receiveWait_(receiveWait) {
    // The watch calls poll whenever the socket has input. Any exception is dropped here rather
    // than leaving the watch callback.
    watch_ = SocketWatch(socket_.descriptor(), G_IO_IN, [this] {
        try {
            poll();
        } catch (const std::exception&) {
            // The background pass polls again within 20 ms and reports what still fails.
        }
    });
}

// Each datagram is received with zero wait, because hasPendingDatagram has already reported one
// waiting.
void VrpServer::poll() {
    // Bounded, so a flood of datagrams cannot keep the host in one pass.
    for (int handled = 0; handled < 1024 && socket_.hasPendingDatagram(); ++handled) receiveOne(std::chrono::milliseconds(0));
}

// The buffer has the largest accepted size. The wait is handed over as seconds in a double, e.g.
// 1000 ms becomes 1.0.
void VrpServer::receiveOne(std::chrono::milliseconds wait) {
    std::vector<std::uint8_t> buffer(vrp::maxDatagram);
    const DatagramSocket::Received got = socket_.receive(buffer, static_cast<double>(wait.count()) / 1000.0);
    if (!got.got) return;
    // A datagram that did not fit the buffer is dropped whole rather than read from its first
    // bytes.
    if (got.truncated) {
        debug("longer than 65536 bytes", got.from);
        return;
    }
    // Only the bytes actually received are handed on, not the whole buffer.
    handle(std::span<const std::uint8_t>(buffer.data(), got.size), got.from);
}

void VrpServer::handle(std::span<const std::uint8_t> datagram, const SocketAddress& from) {
    // Any datagram from a registered address refreshes lastHeard, even one that then fails to
    // read. That keeps waitForAcknowledgements from timing the client out while it is still
    // sending.
    const auto known = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.address == from; });
    if (known != clients_.end()) known->lastHeard = Clock::now();
    const vrp::ReadResult read = vrp::readDatagram(datagram);
    if (!read.ok) {
        debug(read.problem, from);
        return;
    }
    const vrp::IncomingMessage& message = read.message;
    // Acks, byes and field changes are acted on only for a registered sender. Hellos and
    // world-list requests are answered for any address.
    switch (message.type) {
    case vrp::MsgAck:
        // Stores the sequence the client confirms; outstanding() compares it with sent.
        if (known != clients_.end()) known->acknowledged = message.number;
        break;
    case vrp::MsgHello:
        handleHello(message, from);
        break;
    case vrp::MsgBye:
        if (known != clients_.end()) clients_.erase(known);
        break;
    case vrp::MsgFieldChanged:
        if (known != clients_.end()) handleFieldChanged(message, *known);
        break;
    case vrp::MsgListWorlds:
        replyWorldList(from);
        break;
    default:
        break;
    }
}

// A world is offered only when it exists, its scene is open at least once, and it allows remote
// viewing or the sender is local.
bool VrpServer::worldIsVisibleTo(std::uint32_t identifier, const SocketAddress& from) const {
    const World* world = state_.worlds.find(identifier);
    return world != nullptr && world->scene().openCount() >= 1 && (world->remoteView() || isLocalAddress(from));
}

void VrpServer::handleHello(const vrp::IncomingMessage& message, const SocketAddress& from) {
    if (message.number == vrp::clientWord) {
        // atoi turns text that is not a number into 0, so such a hello asks for world 0; "7" asks
        // for world 7.
        const std::uint32_t identifier = static_cast<std::uint32_t>(std::atoi(message.worldText.c_str()));
        // The client starts with sent and acknowledged at 0. The hello reply takes sequence 1, so
        // the client stays outstanding until it acknowledges 1.
        Client client{from, 0, 0, identifier, Clock::now()};
        if (worldIsVisibleTo(identifier, from)) {
            StreamWriter reply = header(++client.sent, vrp::MsgHello);
            reply.WriteInt32(vrp::serverWord);
            reply.WriteFormattedString("/worlds/%u/world.wrl", identifier);
            clients_.push_back(client);
            send(from, reply);
        } else {
            // The refusal is numbered, but no client is kept, so nothing waits for its
            // acknowledgement.
            StreamWriter reply = header(++client.sent, vrp::MsgError);
            reply.WriteString("World does not exist, is closed or not accessible");
            send(from, reply);
        }
        return;
    }
    StreamWriter reply = header(0, vrp::MsgError);
    const std::uint32_t word = static_cast<std::uint32_t>(message.number);
    // The upper 16 bits are the signature. When it matches, the lower bits are read as major (bits
    // 8 to 15), minor (4 to 7) and patch (0 to 3); clientWord 0x76720410 reads as 4.1.0.
    if ((word >> 16) == 0x7672)
        reply.WriteFormattedString("Incorrect version of VR protocol: %d.%d.%d but %d.%d.%d is required",
                                   static_cast<int>((word >> 8) & 0xff), static_cast<int>((word >> 4) & 0xf),
                                   static_cast<int>(word & 0xf), 4, 1, 0);
    else
        reply.WriteString("Invalid VR protocol signature");
    send(from, reply);
}

// Drops the message without a word when the client's world, the node or its eventOut cannot be
// found.
void VrpServer::handleFieldChanged(const vrp::IncomingMessage& message, Client& client) {
    World* world = state_.worlds.find(client.world);
    if (world == nullptr) return;
    VrmlScene& scene = world->scene();
    const VrmlNodePtr node = scene.findNode(message.nodeName);
    if (!node) return;
    const VrmlField* current = node->getEventOut(message.fieldName);
    if (current == nullptr) return;
    // The clone gives a value of the field's own type to read into. When the declared type
    // differs, it stays a copy of the current value.
    std::unique_ptr<VrmlField> value = current->clone();
    if (message.fieldType == current->fieldType()) {
        StreamReader in(message.value);
        // The value must use up its bytes exactly; bytes left over fail like a short read.
        if (!value->readSerialized(in) || !in.atEnd()) {
            debug("field value does not read as its type", client.address);
            return;
        }
        const double t = scene.getTime();
        // An exposedField's eventIn stores the value and sends it out itself; sending it out first
        // as well would give every route from the field the same value twice at one time stamp.
        if (node->hasEventIn(message.fieldName)) {
            // When the name is not an exposedField, the eventIn does not send the value out, so it
            // is sent out here before the eventIn is delivered.
            if (node->nodeType().hasExposedField(message.fieldName) == 0) node->eventOut(t, message.fieldName, *value);
            node->eventIn(t, message.fieldName, *value);
        } else {
            // A field with no eventIn is only sent out, and the node is marked modified.
            node->eventOut(t, message.fieldName, *value);
            node->setModified();
        }
    }
    // Every change that reaches here is logged, including a type mismatch, in which case the
    // logged value is the field's current one.
    scene.logChange(message.nodeName, message.fieldName, *value);
}

// Reply layout: the count of worlds, then for each its identifier, its description and the path of
// its world file.
void VrpServer::replyWorldList(const SocketAddress& from) {
    std::vector<std::uint32_t> eligible;
    for (const WorldRegistry::Identifier identifier : state_.worlds.identifiers())
        if (worldIsVisibleTo(identifier, from)) eligible.push_back(identifier);
    StreamWriter reply = header(0, vrp::MsgWorldList);
    reply.WriteInt32(static_cast<std::int32_t>(eligible.size()));
    for (const std::uint32_t identifier : eligible) {
        reply.WriteInt32(static_cast<std::int32_t>(identifier));
        reply.WriteString(state_.worlds.find(identifier)->scene().getDesc());
        reply.WriteFormattedString("/worlds/%u/world.wrl", identifier);
    }
    send(from, reply);
}

// Loops until no client has an unacknowledged message. Each round waits up to receiveWait_ for one
// datagram, then drops at most one client that is outstanding and has been silent longer than the
// transport timeout. The loop therefore ends only when every client has acknowledged or been
// dropped.
void VrpServer::waitForAcknowledgements() {
    for (;;) {
        const bool allAcknowledged =
            std::none_of(clients_.begin(), clients_.end(), [](const Client& c) { return c.outstanding(); });
        if (allAcknowledged) return;
        receiveOne(receiveWait_);
        // The timeout is read again each round, so a changed preference applies while waiting.
        const auto timeout = std::chrono::seconds(state_.transportTimeoutSeconds);
        const Clock::time_point now = Clock::now();
        const auto silent = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) {
            return c.outstanding() && now - c.lastHeard > timeout;
        });
        if (silent != clients_.end()) {
            // The farewell is numbered, but the client is erased before it is sent, so no
            // acknowledgement is awaited. The address is copied first because erasing invalidates
            // silent.
            StreamWriter farewell = header(++silent->sent, vrp::MsgError);
            farewell.WriteString("Timeout");
            const SocketAddress address = silent->address;
            clients_.erase(silent);
            send(address, farewell);
        }
    }
}

void VrpServer::tellClientsOf(const World& world, int type, const std::function<void(StreamWriter&)>& body) {
    for (Client& client : clients_) {
        // Clients are matched by looking their identifier up again, so a client whose identifier
        // no longer finds this world object is skipped.
        if (state_.worlds.find(client.world) != &world) continue;
        // Each client has its own counter, so one notification can carry different sequence
        // numbers for different clients.
        StreamWriter message = header(++client.sent, type);
        body(message);
        send(client.address, message);
    }
}

void VrpServer::send(const SocketAddress& to, const StreamWriter& message) { socket_.sendTo(to, message.data()); }

void VrpServer::notifyFieldChanged(World& world, const std::string& nodeName, const std::string& fieldName) {
    // Waits until earlier messages are acknowledged, which can block the caller while clients stay
    // silent.
    waitForAcknowledgements();
    const VrmlNodePtr node = world.scene().findNode(nodeName);
    const VrmlField* field = node ? node->getField(fieldName) : nullptr;
    if (field == nullptr) return;  // an eventIn alone has no value to show
    tellClientsOf(world, vrp::MsgFieldChanged, [&](StreamWriter& out) {
        out.WriteString(nodeName);
        out.WriteString(fieldName);
        out.WriteByte(field->fieldType());
        // The value follows its type byte in the field's serialized form, the form
        // handleFieldChanged reads back with readSerialized.
        field->serialize(out);
    });
}

void VrpServer::notifyWatchChanged(World& world, const std::string& nodeName, const std::string& fieldName, bool on) {
    waitForAcknowledgements();
    tellClientsOf(world, vrp::MsgWatchChanged, [&](StreamWriter& out) {
        out.WriteString(nodeName);
        out.WriteString(fieldName);
        out.WriteBool(on);
    });
}

void VrpServer::notifyWorldReloaded(World& world) {
    waitForAcknowledgements();
    // Clients are told only the file name to fetch again.
    tellClientsOf(world, vrp::MsgWorldReloaded, [](StreamWriter& out) { out.WriteString("world.wrl"); });
}

void VrpServer::notifyNodeAdded(World& world, const std::string& parentNode, const std::string& parentField,
                                const std::string& nodeName, const std::string& nodeType) {
    waitForAcknowledgements();
    tellClientsOf(world, vrp::MsgNodeAdded, [&](StreamWriter& out) {
        out.WriteString(parentNode);
        out.WriteString(parentField);
        out.WriteString(nodeName);
        out.WriteString(nodeType);
    });
}

// Counts the clients whose identifier resolves to this very world object.
int VrpServer::remoteCount(const World& world) const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                          [&](const Client& c) { return state_.worlds.find(c.world) == &world; }));
}

}  // namespace tarnview
