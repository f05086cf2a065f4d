// The VRML text of every field value reads back through the parser to an equal value.
#include "../../../src/parser/FieldValueParser.h"
#include "../../../src/parser/Lexer.h"
#include "../FieldSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fieldtest {
namespace {

// The label passed to the lexer names the source in parse messages. The callers wrap this in
// ASSERT_NO_THROW, so a parse error that throws fails the case and shows the text.
std::unique_ptr<VrmlField> parsed(int code, const std::string& text) {
    auto field = VrmlField::create(code);
    vrml::detail::Lexer lexer(text, "print test");
    vrml::detail::parseFieldValue(lexer, *field);
    return field;
}

TEST(PrintParsesBack, EveryTypeSampleAndDefault) {
    for (int code : kValueTypeCodes) {
        SCOPED_TRACE(VrmlField::getTypeName(code));
        for (bool empty : {false, true}) {
            // Both the sample and the default of each type must survive printing and parsing.
            const auto source = empty ? VrmlField::create(code) : sampleField(code);
            const std::string text = printed(*source);
            std::unique_ptr<VrmlField> back;
            ASSERT_NO_THROW(back = parsed(code, text)) << text;
            EXPECT_TRUE(back->equals(*source)) << text << " read back as " << printed(*back);
        }
    }
}

TEST(PrintParsesBack, TrickyNumbersAndTexts) {
    constexpr float fmax = std::numeric_limits<float>::max();
    const VrmlMFFloat floats(std::vector<float>{0.1f, 1e-30f, -0.0f, fmax, -fmax, std::numeric_limits<float>::denorm_min()});
    const VrmlMFTime times(std::vector<double>{0.1, -0.0, 1e-300, std::numeric_limits<double>::max()});
    const VrmlMFInt32 ints(std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min(), -1, 0,
                                                    std::numeric_limits<std::int32_t>::max()});
    // These texts hold characters that mean something in VRML syntax: commas, brackets, a comment
    // sign, quotes, backslashes and a newline. The printed quoting must keep each one inside its
    // string.
    const VrmlMFString texts(std::vector<std::string>{"", "\"", "\\", "\\\"", "a, b", "[x]", "# not a comment", "\n"});
    // The second pixel has leading zero bytes, so reading back depends on the printed two-digit
    // hex keeping its full width.
    const VrmlSFImage rgba(2, 1, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01});
    for (const VrmlField* field : std::initializer_list<const VrmlField*>{&floats, &times, &ints, &texts, &rgba}) {
        const std::string text = printed(*field);
        std::unique_ptr<VrmlField> back;
        ASSERT_NO_THROW(back = parsed(field->fieldType(), text)) << text;
        EXPECT_TRUE(back->equals(*field)) << text << " read back as " << printed(*back);
    }
}

// Values with no VRML text are written as the nearest readable numbers.
TEST(PrintParsesBack, NonFiniteNumbersStillRead) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const VrmlSFVec3f v(inf, -inf, std::numeric_limits<float>::quiet_NaN());
    std::unique_ptr<VrmlField> back;
    ASSERT_NO_THROW(back = parsed(VrmlField::SFVEC3F, printed(v)));
    // The expected value follows the printed text: max for +inf, -max for -inf, and 0 for NaN.
    EXPECT_TRUE(back->equals(VrmlSFVec3f(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0)));
}

}  // namespace
}  // namespace fieldtest
