// Lexer: tokens, numbers in every VRML97 spelling, strings, positions in messages, bad input.
#include "../../src/parser/DocumentReader.h"
#include "../../src/parser/Lexer.h"
#include "../support/GzipText.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

using vrml::detail::Lexer;
using vrml::detail::ParseError;

namespace {

TEST(Lexer, SkipsBlanksCommasAndCommentsCountingLines)
{
    std::string text = "  # comment, with { braces\n,,\t Shape # more\r\n  {";
    Lexer lex(text, "t.wrl");
    EXPECT_EQ(lex.identifier("a node type"), "Shape");
    EXPECT_EQ(lex.position().line, 2);
    EXPECT_TRUE(lex.accept('{'));
    EXPECT_EQ(lex.position().line, 3);
    EXPECT_EQ(lex.position().column, 4);
    EXPECT_TRUE(lex.atEnd());
}

// Each kind of line end closes a comment and starts one new line; CR LF is one line end, not two.
struct LineEndCase {
    const char* name;
    const char* lineEnd;
};

class LexerLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LexerLineEnds, EndCommentsAndCountLines)
{
    const std::string eol = GetParam().lineEnd;
    const std::string text = "#VRML V2.0 utf8" + eol + "# note" + eol + "Shape \"a" + eol + "b\" " + eol + "  Group";
    Lexer lex(text, "t.wrl");
    EXPECT_EQ(lex.identifier("a node type"), "Shape");
    EXPECT_EQ(lex.position().line, 3);
    // The string keeps its line end exactly as written, so the expected value differs for each
    // case.
    EXPECT_EQ(lex.readString("s"), "a" + eol + "b");
    EXPECT_EQ(lex.identifier("a node type"), "Group");
    EXPECT_EQ(lex.position().line, 5);
    // Group starts at column 3, and the cursor stops just past it at column 8.
    EXPECT_EQ(lex.position().column, 8);
    EXPECT_TRUE(lex.atEnd());
}

INSTANTIATE_TEST_SUITE_P(Table, LexerLineEnds, ::testing::Values(
    LineEndCase{"LF", "\n"}, LineEndCase{"CR", "\r"}, LineEndCase{"CRLF", "\r\n"}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.name); });

TEST(Lexer, IdentifiersStopAtVrmlDelimiters)
{
    // '.', braces, brackets and quotes end an identifier, while '-', '_', '+' and non-ASCII
    // letters belong to it.
    std::string text = "a.b c-d e_f+g Ünïcode{x[y]z\"q\"";
    Lexer lex(text, "t.wrl");
    EXPECT_EQ(lex.identifier("a"), "a");
    EXPECT_TRUE(lex.accept('.'));
    EXPECT_EQ(lex.identifier("b"), "b");
    EXPECT_EQ(lex.identifier("c"), "c-d");
    EXPECT_EQ(lex.identifier("e"), "e_f+g");
    EXPECT_EQ(lex.identifier("u"), "Ünïcode");
    EXPECT_TRUE(lex.accept('{'));
    // peekIdentifier does not consume; acceptKeyword consumes only on a match, so after x the '['
    // is next and no identifier follows.
    EXPECT_EQ(lex.peekIdentifier(), "x");
    EXPECT_TRUE(lex.acceptKeyword("x"));
    EXPECT_FALSE(lex.acceptKeyword("y"));
    EXPECT_FALSE(lex.atIdentifier());
}

struct FloatCase {
    const char* text;
    float value;
};

class LexerFloats : public ::testing::TestWithParam<FloatCase> {};

TEST_P(LexerFloats, ReadsEverySpelling)
{
    std::string text = GetParam().text;
    Lexer lex(text, "t.wrl");
    // The values are compared exactly, so each spelling must give the same float as the literal.
    // "1e-50" underflows to 0 instead of failing, and the leading blanks and trailing comma are
    // skipped.
    EXPECT_EQ(lex.readFloat("x"), GetParam().value);
    EXPECT_TRUE(lex.atEnd());
}

INSTANTIATE_TEST_SUITE_P(Table, LexerFloats, ::testing::Values(
    FloatCase{"1", 1.0f}, FloatCase{"-2.5", -2.5f}, FloatCase{"+3", 3.0f}, FloatCase{".5", 0.5f},
    FloatCase{"-.25", -0.25f}, FloatCase{"5.", 5.0f}, FloatCase{"1e3", 1000.0f}, FloatCase{"1.5E-2", 0.015f},
    FloatCase{"0.1", 0.1f}, FloatCase{"1e-50", 0.0f}, FloatCase{"  7 ,", 7.0f}));

TEST(Lexer, RejectsWhatIsNotANumber)
{
    // Infinity and NaN spellings, a lone sign or point, a quoted number and a value beyond float
    // range are all refused, unlike the underflow above.
    for (const char* bad : {"inf", "-inf", "nan", "-", "+", ".", "abc", "\"1\"", "{", "1e999"}) {
        std::string text = bad;
        Lexer lex(text, "t.wrl");
        EXPECT_THROW(lex.readFloat("the radius"), ParseError) << bad;
    }
}

// Decimal values must fit in int32. Hexadecimal is read as a 32-bit pattern, so 0xFFFFFFFF gives
// -1 while 0x100000000 is refused.
TEST(Lexer, IntegersInDecimalAndHexadecimal)
{
    std::string text = "12 -7 0x1F 0XfF 2147483647 -2147483648 0xFFFFFFFF";
    Lexer lex(text, "t.wrl");
    EXPECT_EQ(lex.readInt32("i"), 12);
    EXPECT_EQ(lex.readInt32("i"), -7);
    EXPECT_EQ(lex.readInt32("i"), 31);
    EXPECT_EQ(lex.readInt32("i"), 255);
    EXPECT_EQ(lex.readInt32("i"), 2147483647);
    EXPECT_EQ(lex.readInt32("i"), -2147483647 - 1);
    EXPECT_EQ(lex.readInt32("i"), -1);  // 32 bits of hexadecimal are the bit pattern
    for (const char* bad : {"2147483648", "-2147483649", "0x100000000", "1.5", "x", "99999999999999999999999"}) {
        std::string t = bad;
        Lexer l(t, "t.wrl");
        EXPECT_THROW(l.readInt32("i"), ParseError) << bad;
    }
    // readPixel returns an unsigned 32-bit value: decimal 4294967295 is accepted, and -1 wraps to
    // all bits set.
    std::string pixels = "0xFF00FFFF 4294967295 -1";
    Lexer p(pixels, "t.wrl");
    EXPECT_EQ(p.readPixel("p"), 0xFF00FFFFu);
    EXPECT_EQ(p.readPixel("p"), 0xFFFFFFFFu);
    EXPECT_EQ(p.readPixel("p"), 0xFFFFFFFFu);
}

TEST(Lexer, StringsWithEscapesAndLineBreaks)
{
    std::string text = "\"plain\" \"say \\\"hi\\\" \\\\ back\" \"two\nlines\" \"ünï\" next";
    Lexer lex(text, "t.wrl");
    EXPECT_EQ(lex.readString("s"), "plain");
    EXPECT_EQ(lex.readString("s"), "say \"hi\" \\ back");
    EXPECT_EQ(lex.readString("s"), "two\nlines");
    EXPECT_EQ(lex.readString("s"), "ünï");
    EXPECT_EQ(lex.position().line, 2);
    EXPECT_EQ(lex.identifier("n"), "next");
}

TEST(Lexer, BooleansAreKeywords)
{
    // Only the uppercase keywords are booleans; "true" throws.
    std::string text = "TRUE FALSE true";
    Lexer lex(text, "t.wrl");
    EXPECT_TRUE(lex.readBool("b"));
    EXPECT_FALSE(lex.readBool("b"));
    EXPECT_THROW(lex.readBool("b"), ParseError);
}

struct ErrorCase {
    const char* text;
    int line;
    int column;
    const char* messagePart;
};

class LexerErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LexerErrors, NameFileLineAndColumn)
{
    const ErrorCase& c = GetParam();
    std::string text = c.text;
    Lexer lex(text, "dir/world.wrl");
    // The calls run in a fixed order (node type, '{', number, string), and each case breaks the
    // input at one of these steps.
    try {
        lex.identifier("a node type");
        lex.expect('{', "after the node type");
        lex.readFloat("the radius");
        lex.readString("the title");
        FAIL() << "no error for " << c.text;
    } catch (const ParseError& e) {
        EXPECT_EQ(e.position().line, c.line);
        EXPECT_EQ(e.position().column, c.column);
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        // rfind at offset 0 checks that the message begins with "file:line:column: ".
        EXPECT_EQ(std::string(e.what()).rfind("dir/world.wrl:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ", 0), 0u)
            << e.what();
    }
}

// For an unclosed or badly encoded string the position is the opening quote at column 12, not the
// bad byte. A bad byte in an identifier reports the identifier's start, and the end of the file
// reports the column just past the text.
INSTANTIATE_TEST_SUITE_P(Table, LexerErrors, ::testing::Values(
    ErrorCase{"Sphere [", 1, 8, "Expected '{' after the node type, found '['."},
    ErrorCase{"Sphere {\n  radius", 2, 3, "Expected a number for the radius, found 'radius'."},
    ErrorCase{"\n\n  12", 3, 3, "Expected a node type, found '12'."},
    ErrorCase{"Sphere { 1 \"never closed", 1, 12, "has no closing quote"},
    ErrorCase{"Sphere { 1 \"bad \xC3\x28 utf8\"", 1, 12, "is not valid UTF-8"},
    ErrorCase{"Sphere { 1 \"\xF4\x90\x80\x80\"", 1, 12, "is not valid UTF-8"},
    ErrorCase{"Sphere { 1 2", 1, 12, "Expected a string for the title, found '2'."},
    ErrorCase{"Sphere {", 1, 9, "found the end of the file"},
    ErrorCase{"Sph\xFF" "ere {", 1, 1, "not valid UTF-8"}));

TEST(Lexer, SkipsBalancedGroupsWithStringsAndComments)
{
    // One call consumes a whole bracketed group; brackets inside strings and comments are ignored.
    // The second call skips "[ ]", the third meets '{' closed by ']', and input left unclosed at
    // the end also throws.
    std::string text = "{ a [ 1 2 { \"}\" } ] # }\n b \"]\" } after [ ] { ] x";
    Lexer lex(text, "t.wrl");
    lex.skipGroup();
    EXPECT_EQ(lex.identifier("x"), "after");
    lex.skipGroup();
    EXPECT_THROW(lex.skipGroup(), ParseError);  // '{' closed by ']'
    std::string open = "{ [ { ";
    Lexer unclosed(open, "t.wrl");
    EXPECT_THROW(unclosed.skipGroup(), ParseError);
}

TEST(Lexer, DeepGroupsAreSkippedWithoutRecursion)
{
    // 200000 levels of nesting; skipGroup must track depth with a count or stack, because
    // recursion this deep could overflow the call stack.
    std::string text(200000, '[');
    text += std::string(200000, ']');
    Lexer lex(text, "t.wrl");
    lex.skipGroup();
    EXPECT_TRUE(lex.atEnd());
}

TEST(Utf8, ValidAndInvalidSequences)
{
    using vrml::detail::findInvalidUtf8;
    const std::string good = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // findInvalidUtf8 returns nullptr for valid text and a non-null pointer for each sequence
    // below.
    EXPECT_EQ(findInvalidUtf8(good.data(), good.data() + good.size()), nullptr);
    for (std::string bad : {std::string("\xC0\x80"), std::string("\xED\xA0\x80"), std::string("\xE2\x82"),
                            std::string("\x80"), std::string("\xF8\x88\x80\x80\x80"), std::string("\xE0\x80\xAF")})
        EXPECT_NE(findInvalidUtf8(bad.data(), bad.data() + bad.size()), nullptr);
}

TEST(Gzip, InflatesWholeAndConcatenatedMembers)
{
    const std::string text = "#VRML V2.0 utf8\nShape { geometry Box {} }\n";
    std::string out, error;
    ASSERT_TRUE(vrml::detail::inflateGzip(vrml::test::gzipText(text), out, error)) << error;
    EXPECT_EQ(out, text);
    // Concatenated gzip members inflate to their texts joined in order.
    ASSERT_TRUE(vrml::detail::inflateGzip(vrml::test::gzipText("ab") + vrml::test::gzipText("cd"), out, error)) << error;
    EXPECT_EQ(out, "abcd");
}

TEST(Gzip, EveryTruncationIsAClearError)
{
    const std::string compressed = vrml::test::gzipText(std::string(5000, 'v') + "#VRML tail");
    // Every proper prefix, the empty one included, fails with a non-empty message.
    for (std::size_t cut = 0; cut < compressed.size(); ++cut) {
        std::string out, error;
        EXPECT_FALSE(vrml::detail::inflateGzip(compressed.substr(0, cut), out, error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    std::string out, error;
    EXPECT_FALSE(vrml::detail::inflateGzip(compressed.substr(0, compressed.size() / 2), out, error));
    EXPECT_EQ(error, "The compressed data is truncated.");
}

TEST(Gzip, DamagedDataAndBombsAreRefused)
{
    std::string compressed = vrml::test::gzipText(std::string(100000, 'x'));
    std::string out, error;
    // The fourth argument caps the inflated size; 100000 bytes exceed the cap of 1000, and the
    // message names the cap.
    EXPECT_FALSE(vrml::detail::inflateGzip(compressed, out, error, 1000));
    EXPECT_NE(error.find("more than 1000 bytes"), std::string::npos);
    compressed[12] ^= 0x55;
    compressed[13] ^= 0x55;
    EXPECT_FALSE(vrml::detail::inflateGzip(compressed, out, error));
    EXPECT_FALSE(error.empty());
    // Bytes after the last member that are not a gzip member are refused.
    EXPECT_FALSE(vrml::detail::inflateGzip(vrml::test::gzipText("ok") + "garbage", out, error));
}

TEST(DocumentReader, ReadsPlainAndCompressedFiles)
{
    const std::string text = "#VRML V2.0 utf8\n";
    const std::string plain = ::testing::TempDir() + "/lexer_plain.wrl";
    const std::string packed = ::testing::TempDir() + "/lexer_packed.wrl.gz";
    // The temporary streams close at the end of each statement, so the files are complete before
    // readDocument reads them.
    std::ofstream(plain, std::ios::binary) << text;
    std::ofstream(packed, std::ios::binary) << vrml::test::gzipText(text);
    std::string out, error;
    ASSERT_TRUE(vrml::detail::readDocument(plain, out, error)) << error;
    EXPECT_EQ(out, text);
    ASSERT_TRUE(vrml::detail::readDocument(packed, out, error)) << error;
    EXPECT_EQ(out, text);
    // Rewriting the file with only a 12-byte prefix must produce a truncation message that names
    // the file.
    std::ofstream(packed, std::ios::binary) << vrml::test::gzipText(text).substr(0, 12);
    EXPECT_FALSE(vrml::detail::readDocument(packed, out, error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    EXPECT_NE(error.find("lexer_packed.wrl.gz"), std::string::npos) << error;
    EXPECT_FALSE(vrml::detail::readDocument(::testing::TempDir() + "/does_not_exist.wrl", out, error));
    EXPECT_NE(error.find("Cannot open"), std::string::npos);
    // A directory path must fail as well.
    EXPECT_FALSE(vrml::detail::readDocument(::testing::TempDir(), out, error));
    // The files are removed only when no ASSERT above has stopped the test.
    std::remove(plain.c_str());
    std::remove(packed.c_str());
}

}  // namespace
