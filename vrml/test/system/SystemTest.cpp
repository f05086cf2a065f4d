// System: clock, message channels, the HTTP/1.0 client against a loopback server, file helpers.
#include "vrml/System.h"

#include "../support/CapturingSystem.h"
#include "../../src/system/HttpResponse.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A one-thread loopback server: for each of its scripted answers it accepts one connection,
// reads the request head and sends the answer (or nothing, to test time-outs). An answer that
// begins with "DRIP:" is sent one byte every 100 ms, as a server that trickles its answer does,
// until it is all sent, the client goes away or the server stops.
class LoopbackServer {
public:
    // Binding to port 0 lets the system choose a free loopback port, read back through
    // getsockname; the thread starts last, so every field serve reads is already set.
    explicit LoopbackServer(std::vector<std::string> answers) : answers_(std::move(answers))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    // stop_ is set before join so a waiting serve gives up within about one poll or sleep slice,
    // and the listening socket is closed only after join, so serve never polls a closed
    // descriptor.
    ~LoopbackServer()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    const std::vector<std::string>& requests() const { return requests_; }
    // Atomic, so the test thread can read the count while bytes are still going out.
    int bytesDripped() const { return dripped_; }

private:
    // Answers are used in order, one connection each; serving ends early when no connection
    // arrives within about 5 s or stop is set.
    void serve()
    {
        for (const std::string& answer : answers_) {
            int client = -1;
            // Bounded wait for each connection: at most about 5 s.
            for (int tries = 0; tries < 50 && client < 0 && !stop_; ++tries) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 100) > 0) client = ::accept(fd_, nullptr, nullptr);
            }
            if (client < 0) return;
            std::string request;
            char buf[4096];
            // Reads only up to the blank line that ends the head, giving up after 50 polls of 100
            // ms or when the client closes; the request is stored even if incomplete.
            for (int tries = 0; tries < 50 && request.find("\r\n\r\n") == std::string::npos; ++tries) {
                pollfd p{client, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            requests_.push_back(request);
            // rfind at position 0 is a prefix test; sending starts at index 5, just past "DRIP:",
            // and MSG_NOSIGNAL turns a closed client into a failed send instead of a SIGPIPE.
            if (answer.rfind("DRIP:", 0) == 0) {
                for (std::size_t i = 5; i < answer.size() && !stop_; ++i) {
                    if (::send(client, answer.data() + i, 1, MSG_NOSIGNAL) != 1) break;
                    ++dripped_;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            } else if (answer == "SILENT") {
                // Holds the connection open for up to 30 × 20 ms = 600 ms without a byte, longer
                // than the 0.3 s time-out the failure table sets.
                for (int tries = 0; tries < 30 && !stop_; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } else {
                ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    std::vector<std::string> answers_;
    std::vector<std::string> requests_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> dripped_{0};
    std::thread thread_;
};

TEST(System, TimeIsWallClockSeconds)
{
    const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count());
    // Compares against whole seconds of the system clock, allowing 5 s either way.
    EXPECT_NEAR(theSystem->time(), now, 5.0);
}

TEST(System, MessagesAreFormattedOnceAndReachTheirChannel)
{
    CapturingSystem capture;
    theSystem->error("%s:%d: %s", "a.wrl", 3, "bad");
    theSystem->warn("node '%s' skipped", "Foo");
    // "%%" must come out as a single '%': 50 gives "50%".
    theSystem->inform("%d%%", 50);
    theSystem->debug("t=%g", 1.5);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_EQ(capture.errors[0], "a.wrl:3: bad");
    EXPECT_EQ(capture.warnings.at(0), "node 'Foo' skipped");
    EXPECT_EQ(capture.infos.at(0), "50%");
    EXPECT_EQ(capture.debugs.at(0), "t=1.5");
}

TEST(System, InstallingASystemRestoresThePreviousOne)
{
    System* before = theSystem;
    {
        CapturingSystem capture;
        EXPECT_EQ(theSystem, &capture);
    }
    EXPECT_EQ(theSystem, before);
    // Also requires that the System in place outside any capture is the default one.
    EXPECT_EQ(&defaultSystem(), before);
}

TEST(System, HttpHostSplitsHttpUrls)
{
    int port = 0;
    // With no port given the port is 80; brackets around an IPv6 literal are removed from the
    // host.
    EXPECT_EQ(theSystem->httpHost("http://example.org/w.wrl", &port), "example.org");
    EXPECT_EQ(port, 80);
    EXPECT_EQ(theSystem->httpHost("http://127.0.0.1:8123/x", &port), "127.0.0.1");
    EXPECT_EQ(port, 8123);
    EXPECT_EQ(theSystem->httpHost("http://[::1]:99/x", &port), "::1");
    EXPECT_EQ(port, 99);
    // Another scheme, port 0 and a port above 65535 all give an empty host.
    EXPECT_EQ(theSystem->httpHost("ftp://example.org/w.wrl", &port), "");
    EXPECT_EQ(theSystem->httpHost("http://host:0/x", &port), "");
    EXPECT_EQ(theSystem->httpHost("http://host:99999/x", &port), "");
}

TEST(System, HttpFetchWritesTheBodyToATemporaryFile)
{
    CapturingSystem capture;
    const std::string body = "#VRML V2.0 utf8\nShape {}\n";
    LoopbackServer server({"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/worlds/a.wrl";
    const std::string file = theSystem->httpFetch(url);
    // On failure, the first warning is printed to show why.
    ASSERT_FALSE(file.empty()) << (capture.warnings.empty() ? "" : capture.warnings[0]);
    EXPECT_EQ(readFile(file), body);
    EXPECT_TRUE(theSystem->removeFile(file));
    ASSERT_EQ(server.requests().size(), 1u);
    // The request line carries only the path and HTTP/1.0, and the Host header includes the port.
    EXPECT_EQ(server.requests()[0].rfind("GET /worlds/a.wrl HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(server.requests()[0].find("Host: 127.0.0.1:"), std::string::npos);
}

TEST(System, HttpFetchFollowsRedirects)
{
    CapturingSystem capture;
    // Two answers for two connections: the 302 with a relative Location, then the body; the second
    // request shows the location was asked of the same server.
    LoopbackServer server({"HTTP/1.1 302 Found\r\nLocation: /moved.wrl\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\nmoved body"});
    const std::string file = theSystem->httpFetch("http://127.0.0.1:" + std::to_string(server.port()) + "/a.wrl");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(readFile(file), "moved body");
    theSystem->removeFile(file);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].rfind("GET /moved.wrl ", 0), 0u);
}

struct FailureCase {
    const char* answer;
    const char* warningPart;
};

class HttpFetchFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HttpFetchFailure, GivesNoFileAndSaysWhy)
{
    CapturingSystem capture;
    // A short time-out keeps the SILENT case brief; the server stays silent for 600 ms, longer
    // than this.
    capture.setNetworkTimeout(0.3);
    LoopbackServer server({GetParam().answer});
    const std::string file = theSystem->httpFetch("http://127.0.0.1:" + std::to_string(server.port()) + "/a.wrl");
    EXPECT_EQ(file, "");
    // Exactly one warning, carrying the reason named in the table.
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_NE(capture.warnings[0].find(GetParam().warningPart), std::string::npos) << capture.warnings[0];
}

// "short" is 5 bytes against a declared 100, hence "5 of 100"; negative, overflowing and
// disagreeing repeated lengths are all reported as "not a length".
INSTANTIATE_TEST_SUITE_P(Table, HttpFetchFailure, ::testing::Values(
    FailureCase{"HTTP/1.0 404 Not Found\r\n\r\nnope", "answered 404"},
    FailureCase{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort", "closed after 5 of 100 bytes"},
    FailureCase{"SSH-2.0-OpenSSH\r\n\r\n", "not HTTP"},
    FailureCase{"HTTP/1.0 301 Moved\r\n\r\n", "without a location"},
    FailureCase{"SILENT", "no answer within"},
    FailureCase{"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nsome body", "not a length"},
    FailureCase{"HTTP/1.0 200 OK\r\nContent-Length: 12345678901234567890123\r\n\r\nbody", "not a length"},
    FailureCase{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nbody!", "not a length"}));

// A server that sends a byte now and then never lets a wait run out: the deadline on the whole
// fetch is what ends it.
TEST(System, HttpFetchStopsAtTheFetchDeadline)
{
    CapturingSystem capture;
    // Each wait may last 5 s while a byte arrives every 100 ms, so no single wait runs out and
    // only the 0.5 s deadline can end the fetch.
    capture.setNetworkTimeout(5);
    capture.setFetchDeadline(0.5);
    LoopbackServer server({"DRIP:HTTP/1.0 200 OK\r\n\r\n" + std::string(200, 'x')});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/slow.wrl";
    EXPECT_EQ(theSystem->httpFetch(url), "");
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_NE(capture.warnings[0].find("not complete within the fetch deadline of 0.5 seconds"), std::string::npos)
        << capture.warnings[0];
    // lastFetchFailure holds the reason alone, which the warning quotes.
    EXPECT_EQ(theSystem->lastFetchFailure(), "not complete within the fetch deadline of 0.5 seconds");
    // At one byte per 100 ms, 200 bytes would take 20 s, so fewer shows the fetch stopped long
    // before the end.
    EXPECT_LT(server.bytesDripped(), 200);
}

// The user's interrupt, as the system object reports it, ends the fetch in the middle of the answer.
class InterruptingSystem : public CapturingSystem {
public:
    explicit InterruptingSystem(const LoopbackServer& server, int afterBytes) : server_(server), afterBytes_(afterBytes) {}
    // False until the server has dripped afterBytes bytes, then true on every call; the count at
    // the first true call is kept.
    bool interruptRequested() override
    {
        if (server_.bytesDripped() < afterBytes_) return false;
        if (bytesAtInterrupt_ < 0) bytesAtInterrupt_ = server_.bytesDripped();
        return true;
    }
    int bytesAtInterrupt() const { return bytesAtInterrupt_; }

private:
    const LoopbackServer& server_;
    int afterBytes_;
    int bytesAtInterrupt_ = -1;
};

TEST(System, HttpFetchStopsAtAnInterrupt)
{
    LoopbackServer server({"DRIP:HTTP/1.0 200 OK\r\n\r\n" + std::string(200, 'x')});
    // The interrupt is raised once 3 bytes have gone out.
    InterruptingSystem system(server, 3);
    system.setFetchDeadline(0);
    system.setNetworkTimeout(5);
    EXPECT_EQ(theSystem->httpFetch("http://127.0.0.1:" + std::to_string(server.port()) + "/slow.wrl"), "");
    const int bytesAtReturn = server.bytesDripped();
    ASSERT_EQ(system.warnings.size(), 1u);
    EXPECT_NE(system.warnings[0].find("interrupted"), std::string::npos) << system.warnings[0];
    // The fetch returned within a slice of the interrupt: at most a byte or two came in between.
    ASSERT_GE(system.bytesAtInterrupt(), 3);
    EXPECT_LE(bytesAtReturn, system.bytesAtInterrupt() + 2);
}

TEST(System, HttpFetchGivesUpAtAnInterruptBeforeAsking)
{
    // No answers, so the server accepts nothing; with afterBytes 0 the interrupt is true from the
    // first check, and the fetch must fail with "interrupted" without any answer.
    LoopbackServer server({});
    InterruptingSystem system(server, 0);
    EXPECT_EQ(theSystem->httpFetch("http://127.0.0.1:" + std::to_string(server.port()) + "/a.wrl"), "");
    EXPECT_EQ(system.lastFetchFailure(), "interrupted");
}

TEST(HttpResponseHead, ContentLengthIsDigitsThatFit)
{
    using vrml::detail::BodyLength;
    struct Case {
        const char* head;
        BodyLength::Kind kind;
        std::size_t bytes;
    };
    // Checked against a limit of 1000: 1000 is accepted, 1001 is not; surrounding spaces and a
    // lower-case name are allowed and a repeat with the same value is accepted, but a sign, hex,
    // an inner space, an empty value or differing repeats are malformed, and bytes is then 0.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n", BodyLength::Kind::Absent, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", BodyLength::Kind::Given, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n", BodyLength::Kind::Given, 1000},
        {"HTTP/1.0 200 OK\r\ncontent-length:  12 \r\n\r\n", BodyLength::Kind::Given, 12},
        {"HTTP/1.0 200 OK\r\nContent-Length: 7\r\nContent-Length: 7\r\n\r\n", BodyLength::Kind::Given, 7},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1001\r\n\r\n", BodyLength::Kind::Malformed, 0},  // past the limit
        {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", BodyLength::Kind::Malformed, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: +5\r\n\r\n", BodyLength::Kind::Malformed, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 12345678901234567890123\r\n\r\n", BodyLength::Kind::Malformed, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5 5\r\n\r\n", BodyLength::Kind::Malformed, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0x10\r\n\r\n", BodyLength::Kind::Malformed, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length:\r\n\r\n", BodyLength::Kind::Malformed, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n", BodyLength::Kind::Malformed, 0},
    };
    for (const Case& c : cases) {
        auto head = vrml::detail::parseHttpResponseHead(c.head);
        ASSERT_TRUE(head) << c.head;
        const BodyLength length = vrml::detail::contentLength(*head, 1000);
        EXPECT_EQ(length.kind, c.kind) << c.head;
        EXPECT_EQ(length.bytes, c.bytes) << c.head;
    }
}

TEST(System, HttpFetchRejectsDocumentsBeyondTheLimit)
{
    CapturingSystem capture;
    // With no Content-Length, the 10-byte limit must be applied while the 200000-byte body is
    // read.
    capture.setMaxFetchSize(10);
    LoopbackServer server({"HTTP/1.0 200 OK\r\n\r\n" + std::string(200000, 'x')});
    EXPECT_EQ(theSystem->httpFetch("http://127.0.0.1:" + std::to_string(server.port()) + "/big"), "");
    EXPECT_TRUE(CapturingSystem::contains(capture.warnings, "larger than 10 bytes"));
}

TEST(System, ConnectSocketFailsForAClosedPortAndBadNames)
{
    CapturingSystem capture;
    capture.setNetworkTimeout(0.5);
    // A port just released by a listener of our own is closed.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    EXPECT_EQ(theSystem->connectSocket("127.0.0.1", ntohs(addr.sin_port)), -1);
    EXPECT_EQ(theSystem->connectSocket("", 80), -1);
    EXPECT_EQ(theSystem->connectSocket("127.0.0.1", 0), -1);
    // An https address is refused as not http, which the warning checked below confirms.
    EXPECT_EQ(theSystem->httpFetch("https://example.org/"), "");
    EXPECT_TRUE(CapturingSystem::contains(capture.warnings, "not an http address"));
}

TEST(System, FileHelpers)
{
    // generateFile creates the file, not just a name, which access confirms, and each call gives a
    // new name.
    const std::string tmp = theSystem->generateFile();
    ASSERT_FALSE(tmp.empty());
    EXPECT_EQ(access(tmp.c_str(), F_OK), 0);
    const std::string other = theSystem->generateFile();
    EXPECT_NE(tmp, other);

    // Given a name, the new file lies in that name's folder and its name is the given one followed
    // by a dot and a suffix.
    const std::string beside = theSystem->generateFile(tmp + "_target.wrl");
    ASSERT_FALSE(beside.empty());
    EXPECT_EQ(beside.substr(0, beside.find_last_of('/')), tmp.substr(0, tmp.find_last_of('/')));
    EXPECT_NE(beside.find("_target.wrl."), std::string::npos);

    EXPECT_TRUE(theSystem->removeFile(tmp));
    EXPECT_TRUE(theSystem->removeFile(other));
    EXPECT_TRUE(theSystem->removeFile(beside));
    // Removing a file already removed, or an empty name, reports false.
    EXPECT_FALSE(theSystem->removeFile(tmp));
    EXPECT_FALSE(theSystem->removeFile(""));
    // A folder that does not exist gives an empty result.
    EXPECT_EQ(theSystem->generateFile("/nonexistent-dir-xyz/w.wrl"), "");

    // newstr returns an owning pointer to a copy; a null argument gives null.
    auto copy = theSystem->newstr("castle");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy.get(), "castle");
    EXPECT_EQ(theSystem->newstr(nullptr), nullptr);

    // A file address is decoded and loses its fragment, a plain path is unchanged, and an http
    // address has no local file name.
    EXPECT_EQ(theSystem->parseFilename("file:///a/b%20c.wrl#x"), "/a/b c.wrl");
    EXPECT_EQ(theSystem->parseFilename("dir/w.wrl"), "dir/w.wrl");
    EXPECT_EQ(theSystem->parseFilename("http://h/w.wrl"), "");
}

TEST(HttpResponseHead, ReadsStatusAndHeaders)
{
    using vrml::detail::parseHttpResponseHead;
    // Header names match without regard to case and values lose surrounding spaces ("  b " gives
    // "b"); bodyOffset points just past the blank line.
    auto r = parseHttpResponseHead("HTTP/1.1 200 OK\r\nContent-Type: model/vrml\r\nX-A:  b \r\n\r\nbody");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    ASSERT_NE(r->header("content-type"), nullptr);
    EXPECT_EQ(*r->header("Content-Type"), "model/vrml");
    EXPECT_EQ(*r->header("x-a"), "b");
    EXPECT_EQ(r->bodyOffset, std::string_view("HTTP/1.1 200 OK\r\nContent-Type: model/vrml\r\nX-A:  b \r\n\r\n").size());
    // Without the blank line the head is incomplete and parsing fails; a non-digit status or a
    // header line without a colon also fails.
    EXPECT_FALSE(parseHttpResponseHead("HTTP/1.1 200 OK\r\nContent-Type: x\r\n"));  // incomplete
    EXPECT_FALSE(parseHttpResponseHead("HTTP/1.1 2x0 OK\r\n\r\n"));
    EXPECT_FALSE(parseHttpResponseHead("HTTP/1.1 200 OK\r\nno colon here\r\n\r\n"));
    // httpHeadIsMalformed judges a head still arriving: "HTTP/1." could yet become valid, a
    // request line never can, and 70000 bytes without an end are past the 65536 limit.
    EXPECT_TRUE(vrml::detail::httpHeadIsMalformed("GET / HTTP/1.0"));
    EXPECT_FALSE(vrml::detail::httpHeadIsMalformed("HTTP/1."));
    EXPECT_TRUE(vrml::detail::httpHeadIsMalformed("HTTP/1.0 200 OK\r\n" + std::string(70000, 'a'), 65536));
}

}  // namespace
