// VRML97 text and simple-chain text of field values, and numbers that read back bit for bit.
#include "FieldSamples.h"
#include "ValueFieldFactory.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace fieldtest {
namespace {

using VF = VrmlField;

// Each row is checked three ways. printed gives the VRML text and chained gives the chain text.
// Streaming with operator<< must give exactly the VRML text. In the chain form, an MF value is its
// element count followed by every component, with no brackets or commas. For example, two colours
// print as "2 1 0 0 0 1 0.5".
TEST(Print, EveryTypeInVrmlAndChainText) {
    struct Case {
        int type;
        const char* vrml;
        const char* chain;
    };
    // The SFSTRING row shows where the forms differ. The VRML text keeps a raw newline inside the
    // quotes, while the chain text writes it as backslash-n so the value stays on one line. Quotes
    // and backslashes are backslash-escaped in both.
    const Case cases[] = {
        {VF::SFBOOL, "TRUE", "TRUE"},
        {VF::SFCOLOR, "0.5 0.25 1", "0.5 0.25 1"},
        {VF::SFFLOAT, "0.1", "0.1"},
        {VF::SFIMAGE, "2 1 3 0xFF0000 0x0080FF", "2 1 3 0xFF0000 0x0080FF"},
        {VF::SFINT32, "-2147483648", "-2147483648"},
        {VF::SFROTATION, "0 1 0 1.5708", "0 1 0 1.5708"},
        {VF::SFSTRING, "\"say \\\"hi\\\" \\\\ bye\nnext line\"", "\"say \\\"hi\\\" \\\\ bye\\nnext line\""},
        {VF::SFTIME, "1234567890.125", "1234567890.125"},
        {VF::SFVEC2F, "-1.5 1e-30", "-1.5 1e-30"},
        {VF::SFVEC3F, "1 -0 3e+38", "1 -0 3e+38"},
        {VF::MFCOLOR, "[1 0 0, 0 1 0.5]", "2 1 0 0 0 1 0.5"},
        {VF::MFFLOAT, "[0.1, -2.5, 1e+10]", "3 0.1 -2.5 1e+10"},
        {VF::MFINT32, "[-2147483648, 0, 2147483647]", "3 -2147483648 0 2147483647"},
        {VF::MFROTATION, "[0 0 1 0, 1 0 0 3.14159]", "2 0 0 1 0 1 0 0 3.14159"},
        {VF::MFSTRING, "[\"a\", \"\", \"quote\\\"back\\\\slash\", \"line\nbreak\"]",
         "4 \"a\" \"\" \"quote\\\"back\\\\slash\" \"line\\nbreak\""},
        {VF::MFTIME, "[0, 0.1, -1e+300]", "3 0 0.1 -1e+300"},
        {VF::MFVEC2F, "[1 2, 3 4, 5 6]", "3 1 2 3 4 5 6"},
        {VF::MFVEC3F, "[1 2 3, 4 5 6]", "2 1 2 3 4 5 6"},
    };
    for (const Case& c : cases) {
        // The type name is attached to every failure message, so a failing row can be identified
        // inside the loop.
        SCOPED_TRACE(VrmlField::getTypeName(c.type));
        const auto field = sampleField(c.type);
        EXPECT_EQ(printed(*field), c.vrml);
        EXPECT_EQ(chained(*field), c.chain);
        std::ostringstream viaOperator;
        viaOperator << *field;
        EXPECT_EQ(viaOperator.str(), c.vrml);
    }
}

// These are the values createValueField starts with, not sampleField. An empty MF value prints as
// "[]" in VRML text and as a bare count of "0" in chain text. The default SFIMAGE is width, height
// and component count, all zero, with no pixels.
TEST(Print, DefaultValues) {
    struct Case {
        int type;
        const char* vrml;
        const char* chain;
    };
    const Case cases[] = {
        {VF::SFBOOL, "FALSE", "FALSE"},   {VF::SFIMAGE, "0 0 0", "0 0 0"},
        {VF::SFROTATION, "0 0 1 0", "0 0 1 0"}, {VF::SFSTRING, "\"\"", "\"\""},
        {VF::MFVEC3F, "[]", "0"},         {VF::MFSTRING, "[]", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VrmlField::getTypeName(c.type));
        const auto field = vrml::createValueField(c.type);
        EXPECT_EQ(printed(*field), c.vrml);
        EXPECT_EQ(chained(*field), c.chain);
    }
}

// Each pixel is one 0x number made by joining its component bytes, with two hex digits per byte.
// For example, components {0x01, 0x02} give 0x0102. A zero byte still takes two digits, as in
// 0x00.
TEST(Print, ImagePixelsAreHexWithTwoDigitsPerComponent) {
    EXPECT_EQ(printed(VrmlSFImage(2, 1, 1, {0x00, 0xAB})), "2 1 1 0x00 0xAB");
    EXPECT_EQ(printed(VrmlSFImage(1, 2, 2, {0x01, 0x02, 0xFE, 0xFF})), "1 2 2 0x0102 0xFEFF");
    EXPECT_EQ(printed(VrmlSFImage(1, 1, 4, {0xDE, 0xAD, 0xBE, 0xEF})), "1 1 4 0xDEADBEEF");
}

// Non-finite numbers have no VRML text; they are written as the nearest numbers that read back.
TEST(Print, NonFiniteNumbersStayReadable) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // +inf becomes the largest float, -inf its negative, and NaN becomes 0.
    EXPECT_EQ(printed(VrmlSFVec3f(inf, -inf, std::numeric_limits<float>::quiet_NaN())),
              "3.4028235e+38 -3.4028235e+38 0");
    // For doubles, -inf becomes the lowest finite double, given with 17 significant digits.
    EXPECT_EQ(printed(VrmlSFTime(-std::numeric_limits<double>::infinity())), "-1.7976931348623157e+308");
}

// The whole text must be one number with nothing left over. If from_chars fails, it leaves value
// untouched, so the zero from value{} is returned alongside the failed expectation.
template <typename T>
T parseBack(const std::string& text) {
    T value{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(r.ec, std::errc()) << text;
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    return value;
}

TEST(Print, FloatsReadBackBitForBit) {
    // The cases include 16777217, which is 2^24+1 and has no exact float, so the literal is
    // already rounded. They also include the smallest normal, the smallest denormal, and -lowest,
    // which equals max.
    const float values[] = {0.1f, 1e-30f, -0.0f, 0.0f, 1.0f / 3.0f, 16777217.0f, 123456.789f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::lowest()};
    for (float v : values) {
        const std::string text = printed(VrmlSFFloat(v));
        // Bit patterns are compared instead of using ==, because == treats -0 and +0 as equal and
        // would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(parseBack<float>(text)), std::bit_cast<std::uint32_t>(v)) << text;
    }
    EXPECT_EQ(printed(VrmlSFFloat(0.1f)), "0.1");  // shortest form, not 0.100000001
    EXPECT_EQ(printed(VrmlSFFloat(-0.0f)), "-0");
}

TEST(Print, DoublesReadBackBitForBit) {
    // 9007199254740993 is 2^53+1, which a double cannot hold exactly. The round trip must keep
    // whatever value the literal rounded to.
    const double values[] = {0.1, 1e-300, -0.0, 1.0 / 3.0, 9007199254740993.0, 1e300,
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
    for (double v : values) {
        const std::string text = printed(VrmlSFTime(v));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parseBack<double>(text)), std::bit_cast<std::uint64_t>(v)) << text;
    }
}

// Undoes the VRML string escapes: a backslash takes the next character literally.
std::string unquoteVrml(const std::string& text) {
    EXPECT_GE(text.size(), 2u);
    EXPECT_EQ(text.front(), '"');
    EXPECT_EQ(text.back(), '"');
    std::string out;
    // The loop runs from just after the opening quote to just before the closing one. On a
    // backslash, i is advanced so the following character is appended as it stands.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else EXPECT_NE(text[i], '"') << "unescaped quote in " << text;
        out += text[i];
    }
    return out;
}

TEST(Print, StringsReadBackThroughTheirEscapes) {
    // The cases are empty text, a lone quote, a lone backslash, a backslash before a quote, a
    // trailing backslash, a newline and tab, and multibyte UTF-8.
    const std::string values[] = {"", "plain", "\"", "\\", "\\\"", "end\\", "a\"b\\c\nd\te", "utf-8 \xC3\xA9\xE2\x82\xAC"};
    for (const std::string& v : values) {
        const std::string text = printed(VrmlSFString(v));
        EXPECT_EQ(unquoteVrml(text), v) << text;
        // The chain form keeps each value on one line.
        EXPECT_EQ(chained(VrmlSFString(v)).find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace fieldtest
