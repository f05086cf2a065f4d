// The HTTP server with real clients on loopback: routing, statuses and headers, confinement of
// served files, limits, slow and silent clients, and the 64 connection slots.
#include "net/VrHttpServer.h"

#include "LoopbackClient.h"
#include "net/SocketException.h"
#include "state/ModuleState.h"
#include "vrml/VrmlScene.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tarnview {
namespace {

using namespace tarnview::testing;

// Both worlds come from the same fixture, but only the first is opened; the route table's
// /worlds/1 and /worlds/2 paths rely on these being the identifiers they are given.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto world = std::make_unique<World>(fixtures() + "/world/small.wrl");
        world->scene().open();
        // The angle brackets let world_list check that the description is HTML-escaped as "Small
        // &lt;world&gt;".
        world->scene().setDesc("Small <world>");
        worldId = state.worlds.add(std::move(world));
        auto closed = std::make_unique<World>(fixtures() + "/world/small.wrl");
        closedId = state.worlds.add(std::move(closed));
        // Port 0 makes the server bind any free port, which the tests read back through port().
        server = std::make_unique<VrHttpServer>(0, state, std::chrono::milliseconds(200));
        server->setMainPageDirectory(fixtures() + "/mainpage");
    }

    // One connection per request; with halfClose the client's write side is shut after sending, so
    // the server also sees end of input. readUntilClosed calls poll between reads, because in
    // these tests nothing else drives the server.
    std::string get(const std::string& request, bool halfClose = false) {
        const FileDescriptor client = connectTo(server->port());
        sendAll(client, request);
        if (halfClose) ::shutdown(client.get(), SHUT_WR);
        return readUntilClosed(client, [this] { server->poll(); });
    }

    ModuleState state;
    WorldRegistry::Identifier worldId = 0;
    WorldRegistry::Identifier closedId = 0;
    std::unique_ptr<VrHttpServer> server;
};

// A row whose status is "" expects the connection closed with no status line; its contains of ""
// is always found, so only the status is checked.
struct RouteCase {
    const char* name;
    std::string request;
    const char* status;   // "" when the connection is closed without an answer
    const char* contains;
};

std::ostream& operator<<(std::ostream& os, const RouteCase& c) { return os << c.name; }

class HttpRoutes : public HttpServerTest, public ::testing::WithParamInterface<RouteCase> {};

// After each row a fresh request must still get 200, and connectionCount must be back to 0, so no
// row may leave a slot taken.
TEST_P(HttpRoutes, AnswerAndGoOnServing) {
    const RouteCase& c = GetParam();
    const std::string response = get(c.request);
    EXPECT_EQ(statusLine(response), c.status) << response.substr(0, 400);
    EXPECT_NE(response.find(c.contains), std::string::npos) << response.substr(0, 600);
    // Whatever came before, the next client is served.
    EXPECT_EQ(statusLine(get("GET /index.html HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(server->connectionCount(), 0);
}

// Carries a Host header, unlike the bare requests some rows build by hand.
std::string getOf(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n"; }

// The confinement rows (dot_dot, the encoded forms, absolute, symlink_out, world_dot_dot) all
// expect the same 404 text as a missing file. The oversized rows pass the reader's limits by far:
// "X: " plus 3000 characters gives 431, and a 5005-character start of the request line gives 414.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpRoutes,
    ::testing::Values(
        RouteCase{"root_moves", getOf("/"), "HTTP/1.1 301 Moved Permanently",
                  "Content-type: text/html\r\nLocation: index.html\r\nConnection: close\r\n\r\n"},
        RouteCase{"main_page", getOf("/index.html"), "HTTP/1.1 200 OK",
                  "Content-type: text/html\r\nConnection: close\r\n\r\n<html><body>main page"},
        RouteCase{"post", "POST /index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented",
                  "Specified feature is not supported by this server."},
        RouteCase{"lower_case_get", "get /index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented", "501"},
        RouteCase{"missing", getOf("/nothing.html"), "HTTP/1.1 404 Not Found",
                  "The file you requested, <em>/nothing.html</em>, was not found."},
        RouteCase{"space_escape", getOf("/my%20page.html"), "HTTP/1.1 200 OK", "a page whose name has a space"},
        RouteCase{"no_extension", getOf("/README"), "HTTP/1.1 200 OK", "Content-type: application/octet-stream"},
        RouteCase{"upper_case_extension", getOf("/x.WRL"), "HTTP/1.1 200 OK", "Content-type: application/octet-stream"},
        RouteCase{"dot_dot", getOf("/../outside/secret.txt"), "HTTP/1.1 404 Not Found", "was not found"},
        RouteCase{"encoded_dot_dot", getOf("/%2e%2e/outside/secret.txt"), "HTTP/1.1 404 Not Found", "was not found"},
        RouteCase{"encoded_slashes", getOf("/..%2Foutside%2Fsecret.txt"), "HTTP/1.1 404 Not Found", "was not found"},
        RouteCase{"absolute", getOf("//etc/passwd"), "HTTP/1.1 404 Not Found", "was not found"},
        RouteCase{"symlink_out", getOf("/escape.txt"), "HTTP/1.1 404 Not Found", "was not found"},
        RouteCase{"html_in_path_escaped", getOf("/<b>.html"), "HTTP/1.1 404 Not Found", "<em>/&lt;b&gt;.html</em>"},
        RouteCase{"world_text", getOf("/worlds/1/world.wrl"), "HTTP/1.1 200 OK",
                  "HTTP/1.1 200 OK\r\nContent-type: model/vrml\r\nDate: "},
        RouteCase{"world_query_is_a_file", getOf("/worlds/1/world.wrl?x"), "HTTP/1.1 404 Not Found",
                  "<em>/worlds/1/world.wrl?x</em>"},
        RouteCase{"closed_world", getOf("/worlds/2/world.wrl"), "HTTP/1.1 404 Not Found", "/worlds/2/world.wrl"},
        RouteCase{"unknown_world", getOf("/worlds/99/world.wrl"), "HTTP/1.1 404 Not Found", "/worlds/99/world.wrl"},
        RouteCase{"world_file", getOf("/worlds/1/texture.txt"), "HTTP/1.1 200 OK", "Content-type: text/plain"},
        RouteCase{"world_dot_dot", getOf("/worlds/1/../outside/secret.txt"), "HTTP/1.1 404 Not Found", "was not found"},
        RouteCase{"world_page", getOf("/worlds/1/index.html"), "HTTP/1.1 200 OK",
                  "<h1>World</h1><applet code=\"com.corvane.lumora.client.AppVR\" archive=\"../../lumclient.jar\" "
                  "width=\"0\" height=\"0\" mayscript>\r\n\t\t<param name=\"world\" value=\"1\">\r\n\t\t<param "
                  "name=\"port\" value=\"8124\">\r\nSorry, your browser does not support Java.\r\n</applet><p>after"},
        RouteCase{"world_list", getOf("/worldlist.html"), "HTTP/1.1 200 OK",
                  "<p>Worlds currently available:<ul>\r\n<li><a href=\"/worlds/1/index.html\" target=\"_top\">Small "
                  "&lt;world&gt;</a></li>\r\n</ul></p></body></html>\r\n"},
        RouteCase{"two_words", "GET /\r\n\r\n", "", ""},
        RouteCase{"header_without_colon", "GET / HTTP/1.1\r\nNoColon\r\n\r\n", "", ""},
        RouteCase{"binary_garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), "", ""},
        RouteCase{"header_too_long", "GET / HTTP/1.1\r\nX: " + std::string(3000, 'y') + "\r\n\r\n",
                  "HTTP/1.1 431 Request Header Fields Too Large", "431"},
        RouteCase{"request_line_too_long", "GET /" + std::string(5000, 'p') + " HTTP/1.1\r\n\r\n",
                  "HTTP/1.1 414 Request-URI Too Large", "414"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each kind of response orders its headers in its own way, and the test pins all three: a served
// file puts Date, Content-length, then Content-type; a generated page puts Content-type,
// Content-length, then Date; a 404 puts Content-length, Date, then Content-type.
TEST_F(HttpServerTest, HeaderOrderOfEachKind) {
    const std::string file = get(getOf("/index.html"));
    EXPECT_NE(file.find("\r\nDate: "), std::string::npos);
    EXPECT_LT(file.find("Date:"), file.find("Content-length:"));
    EXPECT_LT(file.find("Content-length:"), file.find("Content-type:"));
    const std::string page = get(getOf("/worldlist.html"));
    EXPECT_LT(page.find("Content-type:"), page.find("Content-length:"));
    EXPECT_LT(page.find("Content-length:"), page.find("Date:"));
    const std::string missing = get(getOf("/none"));
    EXPECT_LT(missing.find("Content-length:"), missing.find("Date:"));
    EXPECT_LT(missing.find("Date:"), missing.find("Content-type:"));
}

// The body starts after the first blank line; Content-length must equal its size, and the text
// must hold the saved scene's DEF of Mover.
TEST_F(HttpServerTest, WorldTextIsTheSavedWorld) {
    const std::string response = get(getOf("/worlds/1/world.wrl"));
    const std::string body = response.substr(response.find("\r\n\r\n") + 4);
    EXPECT_NE(body.find("DEF Mover Transform"), std::string::npos) << body;
    EXPECT_NE(response.find("Content-length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
}

// Turning remote view off must not change the answer to a client on loopback.
TEST_F(HttpServerTest, RemoteViewOffHidesNothingFromALocalPeer) {
    state.worlds.find(worldId)->setRemoteView(false);
    EXPECT_EQ(statusLine(get(getOf("/worlds/1/world.wrl"))), "HTTP/1.1 200 OK");
}

// Each byte is sent and polled on its own, so the server must keep the partial request between
// polls and answer only once the blank line arrives.
TEST_F(HttpServerTest, ARequestArrivingOneBytePerPollIsAnswered) {
    const std::string request = getOf("/index.html");
    const FileDescriptor client = connectTo(server->port());
    for (const char byte : request) {
        sendAll(client, std::string(1, byte));
        server->poll();
    }
    EXPECT_EQ(statusLine(readUntilClosed(client, [this] { server->poll(); })), "HTTP/1.1 200 OK");
}

TEST_F(HttpServerTest, AHalfClosedClientIsAnswered) {
    EXPECT_EQ(statusLine(get(getOf("/index.html"), true)), "HTTP/1.1 200 OK");
}

// Leaving the block ends the client while its request is still "GET /ind"; the server gets up to
// 200 polls to notice and free the slot.
TEST_F(HttpServerTest, APeerThatClosesBeforeItsRequestFreesItsSlot) {
    {
        const FileDescriptor client = connectTo(server->port());
        sendAll(client, "GET /ind");
        server->poll();
        EXPECT_EQ(server->connectionCount(), 1);
    }
    for (int i = 0; i < 200 && server->connectionCount() != 0; ++i) server->poll();
    EXPECT_EQ(server->connectionCount(), 0);
}

// The silent client sends nothing, and the trickling one sends the ten bytes of "GET /index", one
// per poll, never finishing a line. Both must get 408 and be closed, and afterwards a normal
// request must still be served.
TEST_F(HttpServerTest, SilentAndTricklingClientsAreToldTheyTookTooLong) {
    const FileDescriptor silent = connectTo(server->port());
    const FileDescriptor trickling = connectTo(server->port());
    bool closed = false;
    int byte = 0;
    const std::string response = readUntilClosed(silent, [&] {
        if (byte < 10) sendAll(trickling, std::string(1, "GET /index"[byte++]));
        server->poll();
    }, &closed);
    ASSERT_TRUE(closed);
    EXPECT_EQ(statusLine(response), "HTTP/1.1 408 Request Time-out");
    EXPECT_EQ(statusLine(readUntilClosed(trickling, [this] { server->poll(); })), "HTTP/1.1 408 Request Time-out");
    EXPECT_EQ(statusLine(get(getOf("/index.html"))), "HTTP/1.1 200 OK");
}

// All 65 connects succeed because the kernel's listen queue accepts them; five polls let the
// server take as many as it has slots.
TEST_F(HttpServerTest, The65thConnectionWaitsForAFreeSlot) {
    std::vector<FileDescriptor> clients;
    for (int i = 0; i < 65; ++i) {
        clients.push_back(connectTo(server->port()));
        ASSERT_TRUE(clients.back().isOpen());
    }
    for (int i = 0; i < 5; ++i) server->poll();
    EXPECT_EQ(server->connectionCount(), VrHttpServer::maxConnections);

    // The 65th asks, but stays in the listen queue while all slots are taken...
    sendAll(clients[64], getOf("/index.html"));
    bool closed = true;
    // closed stays false when readUntilClosed stops before seeing the socket close, which shows
    // the 65th got no answer while the slots were full.
    readUntilClosed(clients[64], [this] { server->poll(); }, &closed, 20);
    EXPECT_FALSE(closed);
    // ...and is answered once the first client's request frees a slot.
    sendAll(clients[0], getOf("/index.html"));
    EXPECT_EQ(statusLine(readUntilClosed(clients[0], [this] { server->poll(); })), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(readUntilClosed(clients[64], [this] { server->poll(); })), "HTTP/1.1 200 OK");
}

// Binding the port of a running server must throw a SocketException carrying this exact two-line
// text.
TEST_F(HttpServerTest, ATakenPortIsRefusedWithTheTwoLineMessage) {
    try {
        VrHttpServer second(server->port(), state);
        FAIL() << "a second server took the port";
    } catch (const SocketException& error) {
        EXPECT_STREQ(error.what(),
                     "Could not bind socket to port.\nThere is probably another server already running at the same port");
    }
}

TEST_F(HttpServerTest, AReadySocketIsServedByTheMainContextWithoutAPoll) {
    // Nothing here calls poll: only the socket watches on the main context the host pumps do.
    const FileDescriptor client = connectTo(server->port());
    sendAll(client, getOf("/index.html"));
    // Passing FALSE makes each iteration of the default main context return without blocking, so
    // the read loop keeps control.
    const std::string response = readUntilClosed(client, [] { g_main_context_iteration(nullptr, FALSE); });
    EXPECT_EQ(statusLine(response), "HTTP/1.1 200 OK");
}

TEST_F(HttpServerTest, ARequestSentAfterTheConnectionWasTakenWakesTheMainContext) {
    // The connection is accepted first, empty; its request comes later and must wake the server by
    // itself, with no pass and no other client to stir it.
    const FileDescriptor client = connectTo(server->port());
    // Up to 1000 non-blocking iterations give the listen watch time to accept the still-silent
    // connection.
    for (int i = 0; i < 1000 && server->connectionCount() == 0; ++i) g_main_context_iteration(nullptr, FALSE);
    ASSERT_EQ(server->connectionCount(), 1);
    sendAll(client, getOf("/index.html"));
    const std::string response = readUntilClosed(client, [] { g_main_context_iteration(nullptr, FALSE); });
    EXPECT_EQ(statusLine(response), "HTTP/1.1 200 OK");
}

TEST_F(HttpServerTest, AFullServerStopsWatchingItsListenQueue) {
    std::vector<FileDescriptor> clients;
    // One more than the slots, so exactly one client is left in the listen queue.
    for (int i = 0; i < VrHttpServer::maxConnections + 1; ++i) clients.push_back(connectTo(server->port()));
    for (int i = 0; i < 200 && server->connectionCount() < VrHttpServer::maxConnections; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    ASSERT_EQ(server->connectionCount(), VrHttpServer::maxConnections);
    // With the 65th client waiting in the queue, nothing is ready: an iteration that may not block
    // dispatches nothing.
    EXPECT_FALSE(g_main_context_iteration(nullptr, FALSE));
    // A freed slot takes the waiting client in again.
    sendAll(clients[0], getOf("/index.html"));
    EXPECT_EQ(statusLine(readUntilClosed(clients[0], [] { g_main_context_iteration(nullptr, FALSE); })),
              "HTTP/1.1 200 OK");
    // clients[64] is the client left in the queue, given the 64 slots stated at the head of the
    // file.
    sendAll(clients[64], getOf("/index.html"));
    EXPECT_EQ(statusLine(readUntilClosed(clients[64], [] { g_main_context_iteration(nullptr, FALSE); })),
              "HTTP/1.1 200 OK");
}

// A 600-character message comes back as only its first 511 characters.
TEST(VrmlException, CutsItsMessageAt511Characters) {
    const std::string text(600, 'x');
    const SocketException error(text.c_str());
    EXPECT_EQ(std::string(error.what()), text.substr(0, 511));
}

}  // namespace
}  // namespace tarnview
