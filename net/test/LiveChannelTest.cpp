// The live channel on a real WebSocket connection over loopback: the handshake on the HTTP port,
// the JSON of each notification, refused upgrades, and browsers that leave; and the JSON of values.
#include "net/LiveChannel.h"
#include "net/LiveJson.h"
#include "net/VrHttpServer.h"

#include "LoopbackClient.h"
#include "state/ModuleState.h"
#include "vrml/VrmlField.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnview {
namespace {

using namespace tarnview::testing;

// The path chooses the world; the Upgrade, Connection and version 13 headers mark the request as a
// WebSocket upgrade.
std::string upgradeRequest(const std::string& path) {
    // The key and its answer are the worked example of the WebSocket handshake.
    return "GET " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// Like the HTTP fixture, this registers an opened world and a closed one and binds port 0, but
// sets no main page directory, since only the live paths are used.
class LiveChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto world = std::make_unique<World>(fixtures() + "/world/small.wrl");
        world->scene().open();
        worldId = state.worlds.add(std::move(world));
        closedId = state.worlds.add(std::make_unique<World>(fixtures() + "/world/small.wrl"));
        server = std::make_unique<VrHttpServer>(0, state, std::chrono::milliseconds(200));
    }

    // Dereferences find without a check; SetUp always registers worldId, so the world is there for
    // every test of this fixture.
    World& world() { return *state.worlds.find(worldId); }

    // Bytes from the client's socket until `enough` says so, pumping the main context meanwhile
    // (as the host does at its prompt); about two seconds at most.
    std::string readWhile(const FileDescriptor& fd, std::string& pending, const std::function<bool()>& enough) {
        // Each round pumps the main context once, then waits up to 1 ms for data. A read of 0 or
        // an error ends the loop early. Everything read is added to pending, which may end up
        // holding more than enough asked for; later calls start from that leftover.
        for (int i = 0; i < 2000 && !enough(); ++i) {
            g_main_context_iteration(nullptr, FALSE);
            pollfd entry{fd.get(), POLLIN, 0};
            if (::poll(&entry, 1, 1) != 1) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        return pending;
    }

    // Connects and upgrades; the handshake answer's head.
    std::string handshake(const FileDescriptor& fd, const std::string& path) {
        // The head ends at the first blank line; any bytes after it in the same read, such as the
        // greeting frame, stay in pending for nextText. If no blank line arrives, all of pending
        // is returned and kept.
        sendAll(fd, upgradeRequest(path));
        readWhile(fd, pending, [this] { return pending.find("\r\n\r\n") != std::string::npos; });
        const std::size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) return pending;
        std::string head = pending.substr(0, end + 4);
        pending.erase(0, end + 4);
        return head;
    }

    // The next text frame from the server (servers do not mask); nullopt when none arrives.
    std::optional<std::string> nextText(const FileDescriptor& fd) {
        // The low 7 bits of the second byte give the payload length, and 126 means a 16-bit
        // big-endian length in bytes 2 and 3, giving a 4-byte header: a 300-byte payload arrives
        // as 126, 0x01, 0x2C and makes a 304-byte frame.
        auto frameLength = [this]() -> std::optional<std::size_t> {
            if (pending.size() < 2) return std::nullopt;
            std::size_t length = static_cast<unsigned char>(pending[1]) & 0x7f;
            std::size_t header = 2;
            if (length == 126) {
                if (pending.size() < 4) return std::nullopt;
                length = (static_cast<unsigned char>(pending[2]) << 8) | static_cast<unsigned char>(pending[3]);
                header = 4;
            }
            if (pending.size() < header + length) return std::nullopt;
            return header + length;
        };
        readWhile(fd, pending, [&] { return frameLength().has_value(); });
        const std::optional<std::size_t> whole = frameLength();
        if (!whole) return std::nullopt;
        // 0x81 is a final frame with the text opcode; any other frame is still removed from
        // pending but yields nullopt.
        const bool text = static_cast<unsigned char>(pending[0]) == 0x81;
        const std::size_t header = (static_cast<unsigned char>(pending[1]) & 0x7f) == 126 ? 4 : 2;
        std::string payload = pending.substr(header, *whole - header);
        pending.erase(0, *whole);
        if (!text) return std::nullopt;
        return payload;
    }

    std::string livePath(WorldRegistry::Identifier id) { return "/worlds/" + std::to_string(id) + "/live"; }

    ModuleState state;
    WorldRegistry::Identifier worldId = 0;
    WorldRegistry::Identifier closedId = 0;
    std::unique_ptr<VrHttpServer> server;
    // Shared by handshake and nextText, so it holds bytes of one client's socket at a time.
    std::string pending;
};

// After the upgrade, the greeting names the world and the URL of its text. The session is counted
// by the live channel while connectionCount is 0, so an upgraded socket no longer holds one of the
// HTTP slots.
TEST_F(LiveChannelTest, TheHandshakeIsAnsweredOnTheHttpPortAndGreetsWithTheWorld) {
    const FileDescriptor client = connectTo(server->port());
    const std::string head = handshake(client, livePath(worldId));
    EXPECT_EQ(statusLine(head), "HTTP/1.1 101 Switching Protocols") << head;
    EXPECT_NE(head.find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << head;
    EXPECT_EQ(nextText(client), "{\"type\":\"hello\",\"world\":" + std::to_string(worldId) + ",\"url\":\"/worlds/" +
                                    std::to_string(worldId) + "/world.wrl\"}");
    EXPECT_EQ(server->live().sessionCount(), 1);
    EXPECT_EQ(server->connectionCount(), 0);  // the HTTP slot is free again
}

// setExtValue with class 6, one row of three doubles, sets the vector; the field is written
// through eventIn, but the browser is told only by notifyFieldChanged. The expected JSON writes
// whole numbers without a decimal point: 1 and -3, but 2.5.
TEST_F(LiveChannelTest, AFieldWrittenByTheHostArrivesWithItsValue) {
    const FileDescriptor client = connectTo(server->port());
    handshake(client, livePath(worldId));
    ASSERT_TRUE(nextText(client).has_value());
    const VrmlNodePtr mover = world().scene().findNode("Mover");
    std::unique_ptr<VrmlField> value = VrmlField::create(VrmlField::SFVEC3F);
    const double xyz[] = {1, 2.5, -3};
    ASSERT_TRUE(value->setExtValue(6, 1, 3, xyz));
    mover->eventIn(0, "translation", *value);
    server->live().notifyFieldChanged(world(), "Mover", "translation");
    EXPECT_EQ(nextText(client),
              "{\"type\":\"fieldChanged\",\"node\":\"Mover\",\"field\":\"translation\",\"fieldType\":\"SFVec3f\","
              "\"value\":[1,2.5,-3]}");
}

// json holds WORLD where the world's number goes; send makes the one call under test on the
// channel.
struct Notification {
    const char* name;
    std::function<void(LiveChannel&, World&)> send;
    std::string json;  // with WORLD where the world's number stands
};

std::ostream& operator<<(std::ostream& os, const Notification& n) { return os << n.name; }

class LiveNotifications : public LiveChannelTest, public ::testing::WithParamInterface<Notification> {};

TEST_P(LiveNotifications, ArriveAsJson) {
    const FileDescriptor client = connectTo(server->port());
    handshake(client, livePath(worldId));
    ASSERT_TRUE(nextText(client).has_value());
    GetParam().send(server->live(), world());
    std::string expected = GetParam().json;
    const std::size_t at = expected.find("WORLD");
    // Only the first WORLD is replaced; no row holds two.
    if (at != std::string::npos) expected.replace(at, 5, std::to_string(worldId));
    EXPECT_EQ(nextText(client), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LiveNotifications,
    ::testing::Values(
        Notification{"watch", [](LiveChannel& l, World& w) { l.notifyWatchChanged(w, "Mover", "translation", true); },
                     "{\"type\":\"watchChanged\",\"node\":\"Mover\",\"field\":\"translation\",\"on\":true}"},
        Notification{"reload", [](LiveChannel& l, World& w) { l.notifyWorldReloaded(w); },
                     "{\"type\":\"worldReloaded\",\"url\":\"/worlds/WORLD/world.wrl\"}"},
        Notification{"node_added",
                     [](LiveChannel& l, World& w) { l.notifyNodeAdded(w, "Mover", "children", "Ball", "Shape"); },
                     "{\"type\":\"nodeAdded\",\"parentNode\":\"Mover\",\"parentField\":\"children\","
                     "\"node\":\"Ball\",\"nodeType\":\"Shape\"}"},
        Notification{"quoted_names",
                     [](LiveChannel& l, World& w) { l.notifyWatchChanged(w, "a\"b\\c\n", "f", false); },
                     "{\"type\":\"watchChanged\",\"node\":\"a\\\"b\\\\c\\u000a\",\"field\":\"f\",\"on\":false}"}),
    [](const auto& info) { return std::string(info.param.name); });

// A closed world, an unknown identifier and a non-numeric one each get a plain 404 with no session
// made, and a valid upgrade afterwards still succeeds.
TEST_F(LiveChannelTest, UpgradesToWorldsThatCannotBeSeenGet404AndServingGoesOn) {
    for (const std::string& path : {livePath(closedId), livePath(77), std::string("/worlds/x/live")}) {
        const FileDescriptor client = connectTo(server->port());
        sendAll(client, upgradeRequest(path));
        EXPECT_EQ(statusLine(readUntilClosed(client, [this] { server->poll(); })), "HTTP/1.1 404 Not Found") << path;
    }
    EXPECT_EQ(server->live().sessionCount(), 0);
    const FileDescriptor client = connectTo(server->port());
    EXPECT_EQ(statusLine(handshake(client, livePath(worldId))), "HTTP/1.1 101 Switching Protocols");
}

TEST_F(LiveChannelTest, ABrowserThatLeavesFreesItsSessionAndOthersAreStillTold) {
    const FileDescriptor leaving = connectTo(server->port());
    handshake(leaving, livePath(worldId));
    ASSERT_TRUE(nextText(leaving).has_value());
    // pending held the first client's bytes, so it is emptied before the second client's handshake
    // reads into it.
    std::string staying = pending;
    pending.clear();
    const FileDescriptor stays = connectTo(server->port());
    handshake(stays, livePath(worldId));
    ASSERT_TRUE(nextText(stays).has_value());
    ASSERT_EQ(server->live().sessionCount(), 2);
    ::shutdown(leaving.get(), SHUT_RDWR);
    for (int i = 0; i < 1000 && server->live().sessionCount() > 1; ++i) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(server->live().sessionCount(), 1);
    server->live().notifyWatchChanged(world(), "Mover", "translation", false);
    EXPECT_EQ(nextText(stays), "{\"type\":\"watchChanged\",\"node\":\"Mover\",\"field\":\"translation\",\"on\":false}");
}

// classId picks the setExtValue form the test uses: 6 passes rows by cols doubles, 3 a single
// bool, 4 one C string, 1 an array of C strings. Any other value, such as sfnode's 0, sets
// nothing.
struct ValueCase {
    const char* name;
    VrmlField::VrmlFieldType type;
    int classId;
    std::size_t rows, cols;
    std::vector<double> numbers;
    std::vector<const char*> texts;
    const char* json;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.name; }

class LiveValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LiveValues, AreJson) {
    const ValueCase& c = GetParam();
    std::unique_ptr<VrmlField> field = VrmlField::create(c.type);
    ASSERT_NE(field, nullptr);
    if (c.classId == 6) ASSERT_TRUE(field->setExtValue(6, c.rows, c.cols, c.numbers.data()));
    if (c.classId == 3) {
        const bool on = c.numbers.at(0) != 0;
        ASSERT_TRUE(field->setExtValue(3, 1, 1, &on));
    }
    if (c.classId == 4) ASSERT_TRUE(field->setExtValue(4, 1, 1, c.texts.at(0)));
    if (c.classId == 1) ASSERT_TRUE(field->setExtValue(1, c.rows, c.cols, c.texts.data()));
    EXPECT_EQ(live::fieldValue(*field), c.json);
}

// Worked mfvec3f: with two rows, the column-major {1,4,2,5,3,6} has columns (1,4), (2,5) and
// (3,6), so row 0 is 1,2,3 and row 1 is 4,5,6. mffloat_empty has zero rows and gives []; the unset
// sfnode gives null.
INSTANTIATE_TEST_SUITE_P(
    Table, LiveValues,
    ::testing::Values(ValueCase{"sfbool", VrmlField::SFBOOL, 3, 1, 1, {1}, {}, "true"},
                      ValueCase{"sffloat", VrmlField::SFFLOAT, 6, 1, 1, {0.5}, {}, "0.5"},
                      ValueCase{"sfint32", VrmlField::SFINT32, 6, 1, 1, {-7}, {}, "-7"},
                      ValueCase{"sfrotation", VrmlField::SFROTATION, 6, 1, 4, {0, 1, 0, 1.5}, {}, "[0,1,0,1.5]"},
                      // Two rows of three, given column by column: sent row by row.
                      ValueCase{"mfvec3f", VrmlField::MFVEC3F, 6, 2, 3, {1, 4, 2, 5, 3, 6}, {}, "[1,2,3,4,5,6]"},
                      ValueCase{"mffloat_empty", VrmlField::MFFLOAT, 6, 0, 1, {}, {}, "[]"},
                      ValueCase{"sfstring", VrmlField::SFSTRING, 4, 1, 1, {}, {"say \"hi\""}, "\"say \\\"hi\\\"\""},
                      ValueCase{"mfstring", VrmlField::MFSTRING, 1, 2, 1, {}, {"a", "b"}, "[\"a\",\"b\"]"},
                      ValueCase{"sfnode", VrmlField::SFNODE, 0, 0, 0, {}, {}, "null"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields that the world changes itself (here a route from an interpolator) reach browsers through
// the pass's comparison of node revisions, when they are watched; a host write is told once.
class LiveMirrorTest : public LiveChannelTest {
protected:
    // Replaces the base SetUp: only the routed world is registered, so worldId names it and
    // closedId stays 0.
    void SetUp() override {
        auto routed = std::make_unique<World>(fixtures() + "/world/routed.wrl");
        routed->scene().open();
        worldId = state.worlds.add(std::move(routed));
        server = std::make_unique<VrHttpServer>(0, state, std::chrono::milliseconds(200));
    }

    // Sends set_fraction to the node named Path, then runs world().update(). Along the route, 0.5
    // moves Mover.translation to [2,0,0] and 1.0 to [4,0,0].
    void driveTo(float fraction) {
        const VrmlNodePtr path = world().scene().findNode("Path");
        std::unique_ptr<VrmlField> value = VrmlField::create(VrmlField::SFFLOAT);
        const double f[] = {fraction};
        ASSERT_TRUE(value->setExtValue(6, 1, 1, f));
        // A later time each drive: an eventOut sends at most once per time stamp.
        world().scene().setTime(world().scene().getTime() + 1);
        path->eventIn(world().scene().getTime(), "set_fraction", *value);
        world().update();
    }

    // The message the channel is asked to send next, after whatever the mirror sent before it.
    void sendMarker() { server->live().notifyWatchChanged(world(), "marker", "m", true); }
    static constexpr const char* marker = "{\"type\":\"watchChanged\",\"node\":\"marker\",\"field\":\"m\",\"on\":true}";
};

TEST_F(LiveMirrorTest, AWatchedFieldMovedByARouteIsToldOnceAndAnUnwatchedOneNot) {
    // The unknown node and the unknown field must be passed over without stopping the pass from
    // telling the valid watch.
    state.watches = {{"Mover", "translation"}, {"Nobody", "translation"}, {"Mover", "noSuchField"}};
    const FileDescriptor client = connectTo(server->port());
    handshake(client, livePath(worldId));
    ASSERT_TRUE(nextText(client).has_value());
    server->live().mirrorWatchedFields();  // first look: remembered, not told
    driveTo(0.5f);
    server->live().mirrorWatchedFields();
    server->live().mirrorWatchedFields();  // nothing new since
    sendMarker();
    EXPECT_EQ(nextText(client),
              "{\"type\":\"fieldChanged\",\"node\":\"Mover\",\"field\":\"translation\",\"fieldType\":\"SFVec3f\","
              "\"value\":[2,0,0]}");
    // Other.scale moved as well, but it is not watched.
    EXPECT_EQ(nextText(client), marker);
}

// notifyFieldChanged already sent the new value, so the next pass must treat it as known; the
// marker right after the one fieldChanged proves it sent nothing more.
TEST_F(LiveMirrorTest, AHostWriteAlreadyToldIsNotToldAgainByThePass) {
    state.watches = {{"Mover", "translation"}};
    const FileDescriptor client = connectTo(server->port());
    handshake(client, livePath(worldId));
    ASSERT_TRUE(nextText(client).has_value());
    server->live().mirrorWatchedFields();
    const VrmlNodePtr mover = world().scene().findNode("Mover");
    std::unique_ptr<VrmlField> value = VrmlField::create(VrmlField::SFVEC3F);
    const double xyz[] = {0, 1, 0};
    ASSERT_TRUE(value->setExtValue(6, 1, 3, xyz));
    mover->eventIn(0, "translation", *value);
    server->live().notifyFieldChanged(world(), "Mover", "translation");
    server->live().mirrorWatchedFields();
    sendMarker();
    EXPECT_EQ(nextText(client),
              "{\"type\":\"fieldChanged\",\"node\":\"Mover\",\"field\":\"translation\",\"fieldType\":\"SFVec3f\","
              "\"value\":[0,1,0]}");
    EXPECT_EQ(nextText(client), marker);
}

// The pass after driving to 0.25 is the first look, so it tells nothing. After the reload, that
// value is forgotten, and only the move to 1.0 is told, giving [4,0,0] after the worldReloaded
// message.
TEST_F(LiveMirrorTest, AfterAReloadTheFieldsAreLookedAtAfresh) {
    state.watches = {{"Mover", "translation"}};
    const FileDescriptor client = connectTo(server->port());
    handshake(client, livePath(worldId));
    ASSERT_TRUE(nextText(client).has_value());
    driveTo(0.25f);
    server->live().mirrorWatchedFields();
    ASSERT_TRUE(world().scene().reload());
    server->live().notifyWorldReloaded(world());
    server->live().mirrorWatchedFields();  // the reloaded world's value is the one the page loads
    driveTo(1.0f);
    server->live().mirrorWatchedFields();
    EXPECT_EQ(nextText(client), "{\"type\":\"worldReloaded\",\"url\":\"/worlds/" + std::to_string(worldId) +
                                    "/world.wrl\"}");
    EXPECT_EQ(nextText(client),
              "{\"type\":\"fieldChanged\",\"node\":\"Mover\",\"field\":\"translation\",\"fieldType\":\"SFVec3f\","
              "\"value\":[4,0,0]}");
}

}  // namespace
}  // namespace tarnview
