// The VR protocol server with a real UDP client on loopback: registration, sequence numbers,
// stop-and-wait notifications, silent clients, values sent back, and datagrams that are ignored.
#include "net/VrpServer.h"

#include "LoopbackClient.h"
#include "net/SocketException.h"
#include "state/ModuleState.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"
#include "vrml/VrmlField.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarnview {
namespace {

using namespace tarnview::testing;

// Starts a datagram with an Int32 sequence written as 0 and then the type byte; callers append the
// body. The replies the tests read have the same layout: sequence first, then type.
StreamWriter message(int type) {
    StreamWriter out;
    out.WriteInt32(0);
    out.WriteByte(type);
    return out;
}

class VrpServerTest : public ::testing::Test {
protected:
    // The open world is added first and gets identifier 1, which the tests send as "1" and expect
    // in "/worlds/1/world.wrl". The server is made only after both worlds are registered. It is
    // given port 0 and a 20 millisecond duration, and its real port is read back through port().
    void SetUp() override {
        auto world = std::make_unique<World>(fixtures() + "/world/small.wrl");
        world->scene().open();
        world->scene().setDesc("Small");
        worldId = state.worlds.add(std::move(world));
        state.worlds.add(std::make_unique<World>(fixtures() + "/world/small.wrl"));  // closed: 2
        server = std::make_unique<VrpServer>(0, state, std::chrono::milliseconds(20));
        client = FileDescriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        // Binding the client to port 0 on loopback gives it an ephemeral port, so the server has
        // an address to answer.
        const sockaddr_in any = loopback(0);
        ::bind(client.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any);
    }

    // Looks the world up again on every call and dereferences the result, so worldId must still be
    // registered.
    World& world() { return *state.worlds.find(worldId); }

    void send(const StreamWriter& datagram) { sendRaw(datagram.data()); }
    // Each call is a single sendto, so each vector arrives as exactly one datagram. This lets the
    // bad-datagram table send bytes that StreamWriter would never produce.
    void sendRaw(const std::vector<std::uint8_t>& bytes) {
        const sockaddr_in to = loopback(server->port());
        ::sendto(client.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // The next datagram for the client, polling the server meanwhile; nullopt after about a second.
    std::optional<std::vector<std::uint8_t>> receive(bool pollServer = true, int rounds = 1000) {
        // In each round the server may poll once, then the client waits up to 1 ms. Passing
        // pollServer false checks datagrams sent straight from a notify call or from the GLib main
        // context, without running the server's poll.
        for (int i = 0; i < rounds; ++i) {
            if (pollServer) server->poll();
            pollfd entry{client.get(), POLLIN, 0};
            if (::poll(&entry, 1, 1) != 1) continue;
            // 65536 bytes holds any UDP datagram. The vector is shrunk to the received length so
            // that atEnd() can catch trailing bytes. An empty datagram yields an empty vector, not
            // nullopt.
            std::vector<std::uint8_t> bytes(65536);
            const ssize_t n = ::recv(client.get(), bytes.data(), bytes.size(), 0);
            if (n < 0) return std::nullopt;
            bytes.resize(static_cast<std::size_t>(n));
            return bytes;
        }
        return std::nullopt;
    }
    // Hello for a world; returns the reply.
    std::vector<std::uint8_t> hello(std::int32_t word, const char* worldText) {
        // The reply is checked with EXPECT rather than ASSERT. A missing reply therefore returns
        // an empty vector, and the reader checks that follow fail on it.
        StreamWriter out = message(vrp::MsgHello);
        out.WriteInt32(word);
        out.WriteString(worldText);
        send(out);
        auto reply = receive();
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(std::vector<std::uint8_t>{});
    }
    // Under stop-and-wait, a test must acknowledge sequence n before it expects the notification
    // that carries n + 1.
    void ack(std::int32_t n) {
        StreamWriter out = message(vrp::MsgAck);
        out.WriteInt32(n);
        send(out);
    }
    // Formats Mover's translation field through operator<<, for example "0 0 0" before any change.
    // The world must have a node named Mover.
    std::string translation() {
        std::ostringstream text;
        text << *world().scene().findNode("Mover")->getField("translation");
        return text.str();
    }

    // Holds the world registry and transportTimeoutSeconds, which the timeout tests set to 0.
    ModuleState state;
    WorldRegistry::Identifier worldId = 0;
    std::unique_ptr<VrpServer> server;
    FileDescriptor client;
};

// A registered client's first reply carries sequence 1, the server word and the world's path.
// remoteCount() then shows one remote.
TEST_F(VrpServerTest, HelloForAnOpenWorldIsAcceptedWithSequenceOne) {
    const std::vector<std::uint8_t> reply = hello(vrp::clientWord, "1");
    StreamReader in(reply);
    EXPECT_EQ(in.ReadInt32(), 1);
    EXPECT_EQ(in.ReadByte(), vrp::MsgHello);
    EXPECT_EQ(in.ReadInt32(), vrp::serverWord);
    EXPECT_EQ(in.ReadString(), "/worlds/1/world.wrl");
    EXPECT_TRUE(in.ok() && in.atEnd());
    EXPECT_EQ(server->remoteCount(world()), 1);
}

// sequence is the number expected in the error reply, and text is the exact error string.
struct RefusedHello {
    const char* name;
    std::int32_t word;
    const char* worldText;
    std::int32_t sequence;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const RefusedHello& c) { return os << c.name; }

class RefusedHellos : public VrpServerTest, public ::testing::WithParamInterface<RefusedHello> {};

TEST_P(RefusedHellos, AreAnsweredWithAnError) {
    const RefusedHello& c = GetParam();
    const std::vector<std::uint8_t> reply = hello(c.word, c.worldText);
    StreamReader in(reply);
    EXPECT_EQ(in.ReadInt32(), c.sequence);
    EXPECT_EQ(in.ReadByte(), vrp::MsgError);
    EXPECT_EQ(in.ReadString(), c.text);
    // No refused hello may leave a remote registered on world 1.
    EXPECT_EQ(server->remoteCount(world()), 0);
}

// Refusals because of the world come back with sequence 1. Refusals because of the version or
// signature word come back with sequence 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedHellos,
    ::testing::Values(
        RefusedHello{"closed_world", vrp::clientWord, "2", 1, "World does not exist, is closed or not accessible"},
        RefusedHello{"unknown_world", vrp::clientWord, "77", 1, "World does not exist, is closed or not accessible"},
        RefusedHello{"old_version", 0x76720300, "1", 0, "Incorrect version of VR protocol: 3.0.0 but 4.1.0 is required"},
        RefusedHello{"bad_signature", 0x12340410, "1", 0, "Invalid VR protocol signature"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each round does one non-blocking iteration of the default GLib context, followed by one 1 ms
// client wait without a server poll. A reply can only arrive if the server's socket is served by
// that context.
TEST_F(VrpServerTest, ADatagramIsHandledByTheMainContextWithoutAPoll) {
    send(message(vrp::MsgListWorlds));
    std::optional<std::vector<std::uint8_t>> reply;
    for (int i = 0; i < 1000 && !reply; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        reply = receive(false, 1);
    }
    ASSERT_TRUE(reply);
    StreamReader in(*reply);
    // The sequence is skipped; only the type is under test here.
    in.ReadInt32();
    EXPECT_EQ(in.ReadByte(), vrp::MsgWorldList);
}

// No hello is sent, yet the list is answered with sequence 0. It has a count of 1, because closed
// world 2 is left out, followed by the world's id, its description and its path.
TEST_F(VrpServerTest, WorldListIsAnsweredToAnyone) {
    send(message(vrp::MsgListWorlds));
    const auto reply = receive();
    ASSERT_TRUE(reply);
    StreamReader in(*reply);
    EXPECT_EQ(in.ReadInt32(), 0);
    EXPECT_EQ(in.ReadByte(), vrp::MsgWorldList);
    EXPECT_EQ(in.ReadInt32(), 1);
    EXPECT_EQ(in.ReadInt32(), 1);
    EXPECT_EQ(in.ReadString(), "Small");
    EXPECT_EQ(in.ReadString(), "/worlds/1/world.wrl");
    EXPECT_TRUE(in.ok() && in.atEnd());
}

// After ack(1), each notify call sends its datagram at once, since receive(false) never polls the
// server. The sequences must run 2, 3, 4, 5, each one only after the previous one is acknowledged.
TEST_F(VrpServerTest, NotificationsCarryTheNextSequenceNumberOnceTheLastIsAcknowledged) {
    hello(vrp::clientWord, "1");
    ack(1);
    const std::vector<std::uint8_t> oneTwoThree{0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64};
    StreamReader value(oneTwoThree);
    // Writes the serialized value straight into the field, which only changes the field.
    // notifyFieldChanged then has to report what the field holds now.
    ASSERT_TRUE(world().scene().findNode("Mover")->getField("translation")->readSerialized(value));
    server->notifyFieldChanged(world(), "Mover", "translation");
    auto got = receive(false);
    ASSERT_TRUE(got);
    StreamReader field(*got);
    EXPECT_EQ(field.ReadInt32(), 2);
    EXPECT_EQ(field.ReadByte(), vrp::MsgFieldChanged);
    EXPECT_EQ(field.ReadString(), "Mover");
    EXPECT_EQ(field.ReadString(), "translation");
    EXPECT_EQ(field.ReadByte(), VrmlField::SFVEC3F);
    EXPECT_EQ(field.ReadFloat(), 1.0f);
    EXPECT_EQ(field.ReadFloat(), 2.0f);
    EXPECT_EQ(field.ReadFloat(), 3.0f);
    EXPECT_TRUE(field.ok() && field.atEnd());

    ack(2);
    server->notifyWatchChanged(world(), "Mover", "translation", true);
    got = receive(false);
    ASSERT_TRUE(got);
    StreamReader watch(*got);
    EXPECT_EQ(watch.ReadInt32(), 3);
    EXPECT_EQ(watch.ReadByte(), vrp::MsgWatchChanged);
    EXPECT_EQ(watch.ReadString(), "Mover");
    EXPECT_EQ(watch.ReadString(), "translation");
    EXPECT_TRUE(watch.ReadBool());

    ack(3);
    // Empty strings are passed through and come back unchanged in the notification.
    server->notifyNodeAdded(world(), "", "", "Extra", "Group");
    got = receive(false);
    ASSERT_TRUE(got);
    StreamReader added(*got);
    EXPECT_EQ(added.ReadInt32(), 4);
    EXPECT_EQ(added.ReadByte(), vrp::MsgNodeAdded);
    EXPECT_EQ(added.ReadString(), "");
    EXPECT_EQ(added.ReadString(), "");
    EXPECT_EQ(added.ReadString(), "Extra");
    EXPECT_EQ(added.ReadString(), "Group");

    ack(4);
    server->notifyWorldReloaded(world());
    got = receive(false);
    ASSERT_TRUE(got);
    StreamReader reloaded(*got);
    EXPECT_EQ(reloaded.ReadInt32(), 5);
    EXPECT_EQ(reloaded.ReadByte(), vrp::MsgWorldReloaded);
    // The reload notification carries only the file name, and the client stays registered
    // afterwards.
    EXPECT_EQ(reloaded.ReadString(), "world.wrl");
    EXPECT_EQ(server->remoteCount(world()), 1);
}

// With timeout 0 and sequence 1 never acknowledged, the next notification is replaced by an Error
// "Timeout" with sequence 2, and the client is dropped.
TEST_F(VrpServerTest, AClientSilentWithOutstandingDatagramsIsDroppedWithTimeout) {
    state.transportTimeoutSeconds = 0;
    hello(vrp::clientWord, "1");  // never acknowledged
    server->notifyFieldChanged(world(), "Mover", "translation");
    const auto got = receive(false);
    ASSERT_TRUE(got);
    StreamReader in(*got);
    EXPECT_EQ(in.ReadInt32(), 2);
    EXPECT_EQ(in.ReadByte(), vrp::MsgError);
    EXPECT_EQ(in.ReadString(), "Timeout");
    EXPECT_EQ(server->remoteCount(world()), 0);
}

// With sequence 1 acknowledged, nothing is outstanding. Neither the poll nor the reload drops the
// client, even with timeout 0.
TEST_F(VrpServerTest, AClientWithNothingOutstandingStaysHoweverSilent) {
    state.transportTimeoutSeconds = 0;
    hello(vrp::clientWord, "1");
    ack(1);
    server->poll();
    server->notifyWorldReloaded(world());
    EXPECT_EQ(server->remoteCount(world()), 1);
}

TEST_F(VrpServerTest, AFieldValueFromAClientIsDeliveredToTheNode) {
    hello(vrp::clientWord, "1");
    ack(1);
    StreamWriter change = message(vrp::MsgFieldChanged);
    change.WriteString("Mover");
    change.WriteString("translation");
    change.WriteByte(VrmlField::SFVEC3F);
    change.WriteFloat(4);
    change.WriteFloat(5);
    change.WriteFloat(6);
    send(change);
    // Up to 200 rounds of a server poll and a 1 ms sleep (a poll on no descriptors), stopping as
    // soon as the value shows.
    for (int i = 0; i < 200 && translation() != "4 5 6"; ++i) {
        server->poll();
        ::poll(nullptr, 0, 1);
    }
    EXPECT_EQ(translation(), "4 5 6");

    // The type byte does not match translation's SFVEC3F type, and the value must be refused.
    StreamWriter wrongType = message(vrp::MsgFieldChanged);
    wrongType.WriteString("Mover");
    wrongType.WriteString("translation");
    wrongType.WriteByte(VrmlField::SFFLOAT);
    wrongType.WriteFloat(9);
    send(wrongType);
    // The world-list reply shows the server has got past the wrongly typed datagram, so the
    // unchanged value is final.
    send(message(vrp::MsgListWorlds));
    ASSERT_TRUE(receive());
    EXPECT_EQ(translation(), "4 5 6");
}

// A client's value for an exposedField, named bare as the host names fields, leaves the node
// along the routes from that field, whichever name the route uses, and each route delivers it once.
TEST_F(VrpServerTest, AFieldValueFromAClientLeavesAlongTheFieldsRoutesOnce) {
    auto relay = std::make_unique<World>(fixtures() + "/world/relay.wrl");
    relay->scene().open();
    const WorldRegistry::Identifier relayId = state.worlds.add(std::move(relay));
    VrmlScene& scene = state.worlds.find(relayId)->scene();
    // Clock values are arbitrary but increasing: 5 for the probe below, then 6 before the client's
    // event.
    scene.setTime(5);  // past the time stamp of anything the world did when it was read
    // How much one delivered event moves a Transform's revision.
    const VrmlNodePtr probe = scene.findNode("ByName");
    std::unique_ptr<VrmlField> origin = VrmlField::create(VrmlField::SFVEC3F);
    const std::uint32_t beforeProbe = probe->revision();
    probe->eventIn(scene.getTime(), "translation", *origin);
    // Measures how far one delivered event moves a revision. The later checks then compare
    // differences with perEvent rather than absolute revisions.
    const std::uint32_t perEvent = probe->revision() - beforeProbe;
    ASSERT_GT(perEvent, 0u);
    scene.setTime(6);
    // Baselines are taken after the probe, so the probe's own event is not counted.
    const std::uint32_t byChanged = scene.findNode("ByChanged")->revision();
    const std::uint32_t byName = probe->revision();

    const std::string relayText = std::to_string(relayId);
    hello(vrp::clientWord, relayText.c_str());
    ack(1);
    StreamWriter change = message(vrp::MsgFieldChanged);
    change.WriteString("Mover");
    change.WriteString("translation");
    change.WriteByte(VrmlField::SFVEC3F);
    change.WriteFloat(1);
    change.WriteFloat(2);
    change.WriteFloat(3);
    send(change);
    auto valueOf = [&scene](const char* node) {
        std::ostringstream text;
        text << *scene.findNode(node)->getField("translation");
        return text.str();
    };
    // scene.update() runs between polls so that routed events reach ByChanged and ByName. The loop
    // stops once ByName shows the value.
    for (int i = 0; i < 200 && valueOf("ByName") != "1 2 3"; ++i) {
        server->poll();
        scene.update();
        ::poll(nullptr, 0, 1);
    }
    EXPECT_EQ(valueOf("Mover"), "1 2 3");
    EXPECT_EQ(valueOf("ByChanged"), "1 2 3");
    EXPECT_EQ(valueOf("ByName"), "1 2 3");
    // A difference of exactly perEvent means each route delivered one event, not two.
    EXPECT_EQ(scene.findNode("ByChanged")->revision() - byChanged, perEvent);
    EXPECT_EQ(probe->revision() - byName, perEvent);
}

// No hello is sent from this address. The value and the Bye must both be ignored, and the world
// list is still answered, which shows both were processed first.
TEST_F(VrpServerTest, AValueFromAnUnregisteredAddressChangesNothing) {
    StreamWriter change = message(vrp::MsgFieldChanged);
    change.WriteString("Mover");
    change.WriteString("translation");
    change.WriteByte(VrmlField::SFVEC3F);
    for (int i = 0; i < 3; ++i) change.WriteFloat(7);
    send(change);
    send(message(vrp::MsgBye));
    send(message(vrp::MsgListWorlds));
    ASSERT_TRUE(receive());
    EXPECT_EQ(translation(), "0 0 0");
}

TEST_F(VrpServerTest, ByeEndsTheRegistration) {
    hello(vrp::clientWord, "1");
    send(message(vrp::MsgBye));
    // Polls until the Bye removes the remote, for at most about 200 ms.
    for (int i = 0; i < 200 && server->remoteCount(world()) != 0; ++i) {
        server->poll();
        ::poll(nullptr, 0, 1);
    }
    EXPECT_EQ(server->remoteCount(world()), 0);
}

struct BadDatagram {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::ostream& operator<<(std::ostream& os, const BadDatagram& c) { return os << c.name; }

class BadDatagrams : public VrpServerTest, public ::testing::WithParamInterface<BadDatagram> {};

// The client is registered and acknowledged first. Because the first reply after the bad bytes is
// the world list, nothing was sent in answer to them, and the registration and field must stay as
// they were.
TEST_P(BadDatagrams, AreIgnoredAndTheClientStays) {
    hello(vrp::clientWord, "1");
    ack(1);
    sendRaw(GetParam().bytes);
    send(message(vrp::MsgListWorlds));
    const auto reply = receive();
    ASSERT_TRUE(reply);
    StreamReader in(*reply);
    in.ReadInt32();
    EXPECT_EQ(in.ReadByte(), vrp::MsgWorldList);  // nothing was answered to the bad datagram
    EXPECT_EQ(server->remoteCount(world()), 1);
    EXPECT_EQ(translation(), "0 0 0");
}

// The cases range from an empty datagram to 65507 bytes, the largest UDP payload over IPv4.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDatagrams,
    ::testing::Values(
        BadDatagram{"empty", {}},
        BadDatagram{"short_header", {0, 0, 0}},
        BadDatagram{"unknown_type", {0, 0, 0, 0, 77}},
        BadDatagram{"truncated_ack", {0, 0, 0, 0, 10, 1, 0}},
        BadDatagram{"ack_with_trailing_bytes", {0, 0, 0, 0, 10, 1, 0, 0, 0, 9}},
        BadDatagram{"hello_without_world", {0, 0, 0, 0, 20, 0x10, 0x04, 0x72, 0x76}},
        BadDatagram{"string_longer_than_datagram", {0, 0, 0, 0, 32, 255, 255, 255, 127, 'M'}},
        BadDatagram{"short_field_value", {0, 0, 0, 0, 32, 5, 0, 0, 0, 'M', 'o', 'v', 'e', 'r', 11, 0, 0, 0, 't', 'r',
                                          'a', 'n', 's', 'l', 'a', 't', 'i', 'o', 'n', 11, 0, 0, 128, 63}},
        BadDatagram{"largest_datagram_of_zeros", std::vector<std::uint8_t>(65507, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VrpServerTest, ATakenPortIsRefused) {
    try {
        // Binding the port a running server already holds must throw SocketException before FAIL()
        // is reached.
        VrpServer second(server->port(), state);
        FAIL() << "a second server took the port";
    } catch (const SocketException& error) {
        EXPECT_STREQ(error.what(), "Could not bind socket to port");
    }
}

}  // namespace
}  // namespace tarnview
