// The request reader on its own: what it accepts, where its limits lie, and what each bad input gets.
#include "net/HttpRequestReader.h"
#include "net/SocketException.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnview {
namespace {

// Each row is one whole input: a non-null method means the bytes must yield a request with that
// method (and that path, unless path is null), while a null method means feed must throw an
// HttpException whose status equals refusal.
struct ReaderCase {
    const char* name;
    std::string bytes;
    // Either the request's method and path, or the status of the refusal (0: closed without answer).
    const char* method;
    const char* path;
    int refusal;
};

// Lets gtest print a failing case by its name instead of dumping its bytes, which run to tens of
// kilobytes in the long rows.
std::ostream& operator<<(std::ostream& os, const ReaderCase& c) { return os << c.name; }

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

// The whole input goes to feed in a single call, so these rows test content and limits and not
// splitting, which TakesOneByteAtATime covers.
TEST_P(ReaderTable, ReadsOrRefuses) {
    const ReaderCase& c = GetParam();
    HttpRequestReader reader;
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    if (c.method != nullptr) {
        reader.feed(std::span<const std::uint8_t>(data, c.bytes.size()));
        ASSERT_TRUE(reader.complete());
        const HttpRequest request = reader.take();
        EXPECT_EQ(request.method, c.method);
        // A null path skips the comparison; request_line_2045 uses it because its 2032-character
        // path is not worth spelling out.
        if (c.path != nullptr) {
            EXPECT_EQ(request.path, c.path);
        }
        return;
    }
    try {
        reader.feed(std::span<const std::uint8_t>(data, c.bytes.size()));
        // Reached only if feed returned without throwing; the message says whether the reader had
        // also thought the request complete.
        FAIL() << "accepted: complete=" << reader.complete();
    } catch (const HttpException& error) {
        EXPECT_EQ(error.status(), c.refusal) << error.what();
    }
}

const std::string longLine(std::size_t n, char c = 'a') { return std::string(n, c); }

// The rows fix the line limit between 2045 and 2046 characters, line ending excluded: "X:" plus
// 2043 is 2045 and passes, while plus 2044 gives 431; "GET /" (5) plus 2031 plus " HTTP/1.1" (9)
// is 2045 and passes, while one more gives 414 on the request line instead.
INSTANTIATE_TEST_SUITE_P(
    Requests, ReaderTable,
    ::testing::Values(
        ReaderCase{"plain", "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n", "GET", "/index.html", 0},
        ReaderCase{"bare_lf_lines", "GET / HTTP/1.0\n\n", "GET", "/", 0},
        ReaderCase{"leading_blanks", " \tPOST  /a?b  HTTP/1.1 extra\r\n\r\n", "POST", "/a?b", 0},
        ReaderCase{"empty_version", "GET /x \r\n\r\n", "GET", "/x", 0},
        ReaderCase{"two_words", "GET /\r\n\r\n", nullptr, nullptr, 0},
        ReaderCase{"one_word", "GET\r\n\r\n", nullptr, nullptr, 0},
        ReaderCase{"empty_request_line", "\r\n", nullptr, nullptr, 0},
        ReaderCase{"header_without_colon", "GET / HTTP/1.1\r\nNoColon\r\n\r\n", nullptr, nullptr, 0},
        ReaderCase{"bare_cr", "GET / HTTP/1.1\rX\n\n", nullptr, nullptr, 0},
        ReaderCase{"high_byte", "GET /\xc3\xa9 HTTP/1.1\r\n\r\n", nullptr, nullptr, 0},
        ReaderCase{"nul_byte", std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), nullptr, nullptr, 0},
        ReaderCase{"header_2045", "GET / HTTP/1.1\r\nX:" + longLine(2043) + "\r\n\r\n", "GET", "/", 0},
        ReaderCase{"header_2046", "GET / HTTP/1.1\r\nX:" + longLine(2044) + "\r\n\r\n", nullptr, nullptr, 431},
        ReaderCase{"request_line_2045", "GET /" + longLine(2031) + " HTTP/1.1\r\n\r\n", "GET",
                   nullptr, 0},
        ReaderCase{"request_line_2046", "GET /" + longLine(2032) + " HTTP/1.1\r\n\r\n", nullptr, nullptr, 414},
        ReaderCase{"too_many_header_bytes", [] {
                       // Twenty header lines of 2004 or 2005 characters each stay under the
                       // per-line limit shown above, so the 431 for these roughly 40000 bytes can
                       // only come from the total.
                       std::string s = "GET / HTTP/1.1\r\n";
                       for (int i = 0; i < 20; ++i) s += "X" + std::to_string(i) + ": " + longLine(2000) + "\r\n";
                       return s + "\r\n";
                   }(),
                   nullptr, nullptr, 431},
        ReaderCase{"too_many_header_lines", [] {
                       // Two hundred short lines such as "H0: v" are far below any byte limit, so
                       // this 431 comes from the count of header lines.
                       std::string s = "GET / HTTP/1.1\r\n";
                       for (int i = 0; i < 200; ++i) s += "H" + std::to_string(i) + ": v\r\n";
                       return s + "\r\n";
                   }(),
                   nullptr, nullptr, 431}),
    [](const auto& info) { return std::string(info.param.name); });

// complete must stay false before every byte and each one-byte feed must consume its byte, so the
// reader carries partial lines across calls; the lookups with "host" and "HOST" show header names
// match regardless of case.
TEST(HttpRequestReader, TakesOneByteAtATime) {
    const std::string text = "GET /worlds/1/world.wrl HTTP/1.1\r\nHost: here\r\nAccept: */*\r\n\r\n";
    HttpRequestReader reader;
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_FALSE(reader.complete()) << "complete after " << i << " bytes";
        EXPECT_EQ(reader.feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&text[i]), 1)), 1u);
    }
    ASSERT_TRUE(reader.complete());
    const HttpRequest request = reader.take();
    EXPECT_EQ(request.path, "/worlds/1/world.wrl");
    ASSERT_NE(request.header("host"), nullptr);
    EXPECT_EQ(*request.header("HOST"), "here");
    EXPECT_EQ(request.headers.size(), 2u);
}

// The request is 18 bytes; feed returns 22 - 4 = 18, so it stops at the blank line and leaves
// "more" for the caller.
TEST(HttpRequestReader, LeavesTheBytesAfterTheRequest) {
    const std::string text = "GET / HTTP/1.1\r\n\r\nmore";
    HttpRequestReader reader;
    EXPECT_EQ(reader.feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              text.size() - 4);
    EXPECT_TRUE(reader.complete());
}

// "A" and "a" count as one header: it keeps its first place and first spelling, takes the later
// value, and loses the spaces after the colon ("   3" becomes "3").
TEST(HttpRequestReader, ARepeatedHeaderKeepsItsPlaceAndTakesTheLastValue) {
    const std::string text = "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\na:   3\r\n\r\n";
    HttpRequestReader reader;
    reader.feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const HttpRequest request = reader.take();
    ASSERT_EQ(request.headers.size(), 2u);
    EXPECT_EQ(request.headers[0].first, "A");
    EXPECT_EQ(request.headers[0].second, "3");
}

}  // namespace
}  // namespace tarnview
