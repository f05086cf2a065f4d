// Writing host arrays into fields: each accepted class and shape gives the value shown; each
// rejected one answers false and leaves the field as it was.
#include "FieldSamples.h"
#include "HostArrays.h"
#include "ValueFieldFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fieldtest {
namespace {

using VF = VrmlField;
// NaN is neither 0 nor 1 and is not a whole number, so the SFBool, SFInt32 and MFInt32 cases that
// use it must each be refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Used only after a cast to float for SFInt32_inf; infinity converts to float exactly, so the
// single-class input holds a true infinity rather than a large finite value.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The int32 extremes mark the inclusive edges of the SFInt32 and MFInt32 range: -2147483648.0 as a
// double is accepted, while 2147483648.0 and -2147483649.0 are refused.
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();

// One parameterised case: type picks the sample field, input is what setExtValue receives, and
// expected chooses which branch of the test runs.
struct WriteCase {
    // Serves as the gtest parameter name and in failure messages, so it may hold only letters,
    // digits and underscores, and no two cases in one table may share it.
    const char* name;
    // A VrmlField type code passed to sampleField; a code it has no case for yields nullptr and
    // stops the test at the ASSERT.
    int type;
    // The whole HostArray is stored in the case, so its texts and bytes live as long as the table
    // and data() keeps pointing at valid storage.
    HostArray input;
    const char* expected;  // the printed value after an accepted write; nullptr when rejected
};

// Without this, gtest would print an unprintable parameter as raw bytes; printing only the name
// keeps failure output readable.
std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

// Empty fixture: each case builds its own field in the test body, so no state carries from one
// case to the next.
class ExtValueWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ExtValueWrite, AcceptsOrKeepsValue) {
    const WriteCase& c = GetParam();
    // The sample differs from the type's default, so a write that silently reset the field would
    // still show up in the before/after comparison.
    auto field = sampleField(c.type);
    ASSERT_TRUE(field);
    // Captured before the write so a refused write can be checked to have changed nothing at all;
    // MFInt32_one_fraction_rejects_all, for instance, must not keep its leading 1.
    const std::string before = printed(*field);
    // For empty numeric and cell arrays data() is null, so a case like MFFloat_empty_double checks
    // that a 0x0 shape with a null pointer is still accepted; chars("") instead passes 0x0 with a
    // real "" text.
    const bool accepted = field->setExtValue(c.input.classId, c.input.rows, c.input.cols, c.input.data());
    // A null expected text marks a rejection case.
    if (c.expected) {
        EXPECT_TRUE(accepted) << c.input;
        // The comparison is on printed text, so expected strings follow print's format: SFImage
        // pixels in hex, MF values in brackets joined by ", ".
        EXPECT_EQ(printed(*field), c.expected);
    } else {
        // The host array is streamed after a failure so the message shows its class and shape.
        EXPECT_FALSE(accepted) << c.input;
        // The field must print exactly as it did before the write, which rules out partial
        // updates.
        EXPECT_EQ(printed(*field), before);
    }
}

// Accepted values of the natural class and shape, plus the other classes and shapes a host user
// would reasonably give.
const WriteCase kAccepted[] = {
    {"SFBool_logical", VF::SFBOOL, logical(1, 1, {false}), "FALSE"},
    {"SFBool_double0", VF::SFBOOL, numeric<double>(1, 1, {0}), "FALSE"},
    {"SFBool_uint64_1", VF::SFBOOL, numeric<std::uint64_t>(1, 1, {1}), "TRUE"},
    {"SFBool_int8_0", VF::SFBOOL, numeric<std::int8_t>(1, 1, {0}), "FALSE"},
    {"SFBool_char_false", VF::SFBOOL, chars("false"), "FALSE"},
    {"SFBool_char_FALSE", VF::SFBOOL, chars("FALSE"), "FALSE"},
    {"SFInt32_int32_max", VF::SFINT32, numeric<std::int32_t>(1, 1, {kI32Max}), "2147483647"},
    {"SFInt32_double_min", VF::SFINT32, numeric<double>(1, 1, {-2147483648.0}), "-2147483648"},
    {"SFInt32_single", VF::SFINT32, numeric<float>(1, 1, {-3.0f}), "-3"},
    {"SFInt32_uint8", VF::SFINT32, numeric<std::uint8_t>(1, 1, {200}), "200"},
    {"SFInt32_int64_in_range", VF::SFINT32, numeric<std::int64_t>(1, 1, {-5}), "-5"},
    {"SFFloat_single", VF::SFFLOAT, numeric<float>(1, 1, {0.25f}), "0.25"},
    {"SFFloat_double_rounds_to_single", VF::SFFLOAT, numeric<double>(1, 1, {0.1}), "0.1"},
    {"SFFloat_int16", VF::SFFLOAT, numeric<std::int16_t>(1, 1, {-7}), "-7"},
    {"SFFloat_uint64_max", VF::SFFLOAT, numeric<std::uint64_t>(1, 1, {~std::uint64_t{0}}), "1.8446744e+19"},
    {"SFFloat_double_tiny", VF::SFFLOAT, numeric<double>(1, 1, {1e-30}), "1e-30"},
    {"SFTime_double", VF::SFTIME, numeric<double>(1, 1, {1e9 + 0.5}), "1000000000.5"},
    {"SFTime_single", VF::SFTIME, numeric<float>(1, 1, {0.1f}), "0.10000000149011612"},
    {"SFTime_int64", VF::SFTIME, numeric<std::int64_t>(1, 1, {-42}), "-42"},
    {"SFString_char", VF::SFSTRING, chars("a\"b\\c"), "\"a\\\"b\\\\c\""},
    {"SFString_char_empty", VF::SFSTRING, chars(""), "\"\""},
    {"SFString_cell_of_one", VF::SFSTRING, cell(1, 1, {"x"}), "\"x\""},
    {"SFString_char_multibyte_utf8", VF::SFSTRING, chars("\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8C\x8D"),
     "\"\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8C\x8D\""},
    {"SFVec3f_single_row", VF::SFVEC3F, numeric<float>(1, 3, {1, 2, 3}), "1 2 3"},
    {"SFVec3f_double_column", VF::SFVEC3F, numeric<double>(3, 1, {1.5, -2, 0.1}), "1.5 -2 0.1"},
    {"SFVec3f_int32_row", VF::SFVEC3F, numeric<std::int32_t>(1, 3, {-1, 0, 7}), "-1 0 7"},
    {"SFVec2f_column", VF::SFVEC2F, numeric<float>(2, 1, {4, 5}), "4 5"},
    {"SFColor_double", VF::SFCOLOR, numeric<double>(1, 3, {0.5, 0.25, 1}), "0.5 0.25 1"},
    {"SFRotation_single", VF::SFROTATION, numeric<float>(1, 4, {0, 1, 0, 1.5f}), "0 1 0 1.5"},
    {"SFRotation_uint16_column", VF::SFROTATION, numeric<std::uint16_t>(4, 1, {1, 0, 0, 3}), "1 0 0 3"},
    {"SFImage_double_row", VF::SFIMAGE, numeric<double>(1, 5, {2, 1, 3, 0xFF0000, 0x00FF00}), "2 1 3 0xFF0000 0x00FF00"},
    {"SFImage_int64_column", VF::SFIMAGE, numeric<std::int64_t>(5, 1, {1, 2, 1, 0x0F, 0xF0}), "1 2 1 0x0F 0xF0"},
    {"SFImage_empty", VF::SFIMAGE, numeric<double>(1, 3, {0, 0, 0}), "0 0 0"},
    {"SFImage_rgba_full_range", VF::SFIMAGE, numeric<double>(1, 4, {1, 1, 4, 4294967295.0}), "1 1 4 0xFFFFFFFF"},
    {"SFImage_uint32", VF::SFIMAGE, numeric<std::uint32_t>(1, 5, {2, 1, 2, 0xFFFF, 0x0102}), "2 1 2 0xFFFF 0x0102"},
    {"MFFloat_single_column", VF::MFFLOAT, numeric<float>(3, 1, {1, 2, 3}), "[1, 2, 3]"},
    {"MFFloat_double_row", VF::MFFLOAT, numeric<double>(1, 3, {1, 2, 3}), "[1, 2, 3]"},
    {"MFFloat_int32", VF::MFFLOAT, numeric<std::int32_t>(2, 1, {-1, 5}), "[-1, 5]"},
    {"MFFloat_empty_double", VF::MFFLOAT, numeric<double>(0, 0, {}), "[]"},
    {"MFFloat_empty_cell", VF::MFFLOAT, cell(1, 0, {}), "[]"},
    {"MFInt32_int32", VF::MFINT32, numeric<std::int32_t>(2, 1, {kI32Min, kI32Max}), "[-2147483648, 2147483647]"},
    {"MFInt32_double", VF::MFINT32, numeric<double>(1, 2, {-4, 1e9}), "[-4, 1000000000]"},
    {"MFInt32_empty_single", VF::MFINT32, numeric<float>(0, 1, {}), "[]"},
    {"MFTime_double", VF::MFTIME, numeric<double>(2, 1, {0.5, 1e300}), "[0.5, 1e+300]"},
    {"MFTime_uint8", VF::MFTIME, numeric<std::uint8_t>(1, 2, {1, 255}), "[1, 255]"},
    {"MFVec3f_rows", VF::MFVEC3F, numeric<float>(2, 3, {1, 4, 2, 5, 3, 6}), "[1 2 3, 4 5 6]"},
    {"MFVec3f_square_is_rows", VF::MFVEC3F, numeric<double>(3, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9}), "[1 2 3, 4 5 6, 7 8 9]"},
    {"MFVec3f_flat_row", VF::MFVEC3F, numeric<double>(1, 6, {1, 2, 3, 4, 5, 6}), "[1 2 3, 4 5 6]"},
    {"MFVec3f_flat_column", VF::MFVEC3F, numeric<std::int16_t>(6, 1, {1, 2, 3, 4, 5, 6}), "[1 2 3, 4 5 6]"},
    {"MFVec3f_one_row", VF::MFVEC3F, numeric<float>(1, 3, {7, 8, 9}), "[7 8 9]"},
    {"MFVec3f_one_column", VF::MFVEC3F, numeric<float>(3, 1, {7, 8, 9}), "[7 8 9]"},
    {"MFVec3f_empty_0x3", VF::MFVEC3F, numeric<float>(0, 3, {}), "[]"},
    {"MFVec3f_empty_0x0", VF::MFVEC3F, numeric<double>(0, 0, {}), "[]"},
    {"MFVec2f_rows", VF::MFVEC2F, numeric<float>(2, 2, {1, 3, 2, 4}), "[1 2, 3 4]"},
    {"MFColor_one_row", VF::MFCOLOR, numeric<double>(1, 3, {1, 0.5, 0}), "[1 0.5 0]"},
    {"MFRotation_rows", VF::MFROTATION, numeric<float>(2, 4, {0, 1, 0, 0, 1, 0, 1, 2}), "[0 0 1 1, 1 0 0 2]"},
    {"MFRotation_flat", VF::MFROTATION, numeric<double>(1, 8, {0, 0, 1, 1, 1, 0, 0, 2}), "[0 0 1 1, 1 0 0 2]"},
    {"MFString_cell_column", VF::MFSTRING, cell(2, 1, {"a", "b"}), "[\"a\", \"b\"]"},
    {"MFString_cell_row", VF::MFSTRING, cell(1, 2, {"a", "b"}), "[\"a\", \"b\"]"},
    {"MFString_cell_matrix_element_order", VF::MFSTRING, cell(2, 2, {"a", "b", "c", "d"}),
     "[\"a\", \"b\", \"c\", \"d\"]"},
    {"MFString_char_is_one_string", VF::MFSTRING, chars("one \"two\""), "[\"one \\\"two\\\"\"]"},
    {"MFString_empty_char_is_one_empty_string", VF::MFSTRING, chars(""), "[\"\"]"},
    {"MFString_empty_cell", VF::MFSTRING, cell(0, 0, {}), "[]"},
    {"MFString_empty_double", VF::MFSTRING, numeric<double>(0, 0, {}), "[]"},
};
// The lambda names each test Accepted/ExtValueWrite.AcceptsOrKeepsValue/<case name>.
INSTANTIATE_TEST_SUITE_P(Accepted, ExtValueWrite, testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// Every entry here has a null expected value; each type is tried with a wrong class, wrong shape,
// out-of-range or fractional numbers, and, for strings, invalid UTF-8.
const WriteCase kRejected[] = {
    {"SFBool_double2", VF::SFBOOL, numeric<double>(1, 1, {2}), nullptr},
    {"SFBool_fraction", VF::SFBOOL, numeric<double>(1, 1, {0.5}), nullptr},
    {"SFBool_nan", VF::SFBOOL, numeric<double>(1, 1, {kNaN}), nullptr},
    {"SFBool_two_logicals", VF::SFBOOL, logical(1, 2, {true, false}), nullptr},
    {"SFBool_empty", VF::SFBOOL, logical(0, 0, {}), nullptr},
    {"SFBool_other_text", VF::SFBOOL, chars("yes"), nullptr},
    {"SFBool_cell", VF::SFBOOL, cell(1, 1, {"TRUE"}), nullptr},
    {"SFInt32_beyond_max", VF::SFINT32, numeric<double>(1, 1, {2147483648.0}), nullptr},
    {"SFInt32_below_min", VF::SFINT32, numeric<double>(1, 1, {-2147483649.0}), nullptr},
    {"SFInt32_fraction", VF::SFINT32, numeric<double>(1, 1, {1.5}), nullptr},
    {"SFInt32_nan", VF::SFINT32, numeric<double>(1, 1, {kNaN}), nullptr},
    {"SFInt32_inf", VF::SFINT32, numeric<float>(1, 1, {static_cast<float>(kInf)}), nullptr},
    {"SFInt32_uint32_max", VF::SFINT32, numeric<std::uint32_t>(1, 1, {4294967295u}), nullptr},
    {"SFInt32_int64_large", VF::SFINT32, numeric<std::int64_t>(1, 1, {std::int64_t{1} << 40}), nullptr},
    {"SFInt32_logical", VF::SFINT32, logical(1, 1, {true}), nullptr},
    {"SFInt32_two", VF::SFINT32, numeric<std::int32_t>(1, 2, {1, 2}), nullptr},
    {"SFInt32_char", VF::SFINT32, chars("5"), nullptr},
    {"SFFloat_logical", VF::SFFLOAT, logical(1, 1, {true}), nullptr},
    {"SFFloat_column_of_two", VF::SFFLOAT, numeric<float>(2, 1, {1, 2}), nullptr},
    {"SFFloat_empty", VF::SFFLOAT, numeric<float>(0, 0, {}), nullptr},
    {"SFTime_char", VF::SFTIME, chars("1"), nullptr},
    {"SFTime_cell", VF::SFTIME, cell(1, 1, {"1"}), nullptr},
    {"SFString_double", VF::SFSTRING, numeric<double>(1, 1, {1}), nullptr},
    {"SFString_cell_of_two", VF::SFSTRING, cell(1, 2, {"a", "b"}), nullptr},
    {"SFString_cell_not_text", VF::SFSTRING, cellWithHole(1, 1, {"a"}, 0), nullptr},
    {"SFString_empty_cell", VF::SFSTRING, cell(0, 0, {}), nullptr},
    // Text that is not UTF-8 would save into a world that does not load again.
    {"SFString_char_not_utf8", VF::SFSTRING, chars("\xFF\xFE"), nullptr},
    {"SFString_char_lone_surrogate", VF::SFSTRING, chars("a\xED\xA0\x80"), nullptr},
    {"SFString_char_cut_sequence", VF::SFSTRING, chars("\xE2\x82"), nullptr},
    {"SFString_char_overlong", VF::SFSTRING, chars("\xC0\xAF"), nullptr},
    {"SFString_cell_not_utf8", VF::SFSTRING, cell(1, 1, {"\xFF"}), nullptr},
    {"SFVec3f_too_short", VF::SFVEC3F, numeric<float>(1, 2, {1, 2}), nullptr},
    {"SFVec3f_too_long", VF::SFVEC3F, numeric<float>(1, 4, {1, 2, 3, 4}), nullptr},
    {"SFVec3f_matrix", VF::SFVEC3F, numeric<float>(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), nullptr},
    {"SFVec3f_logical", VF::SFVEC3F, logical(1, 3, {true, false, true}), nullptr},
    {"SFVec3f_char", VF::SFVEC3F, chars("1 2 3"), nullptr},
    {"SFVec2f_three", VF::SFVEC2F, numeric<float>(1, 3, {1, 2, 3}), nullptr},
    {"SFRotation_2x2", VF::SFROTATION, numeric<float>(2, 2, {0, 1, 0, 1}), nullptr},
    {"SFImage_pixel_count", VF::SFIMAGE, numeric<double>(1, 4, {2, 1, 3, 0xFF0000}), nullptr},
    {"SFImage_pixel_range", VF::SFIMAGE, numeric<double>(1, 4, {1, 1, 1, 256}), nullptr},
    {"SFImage_negative_pixel", VF::SFIMAGE, numeric<double>(1, 4, {1, 1, 1, -1}), nullptr},
    {"SFImage_five_components", VF::SFIMAGE, numeric<double>(1, 4, {1, 1, 5, 0}), nullptr},
    {"SFImage_pixels_without_components", VF::SFIMAGE, numeric<double>(1, 4, {1, 1, 0, 0}), nullptr},
    {"SFImage_negative_width", VF::SFIMAGE, numeric<double>(1, 3, {-1, 0, 1}), nullptr},
    {"SFImage_fraction", VF::SFIMAGE, numeric<double>(1, 4, {1, 1, 1, 0.5}), nullptr},
    {"SFImage_matrix", VF::SFIMAGE, numeric<double>(2, 2, {1, 1, 1, 0}), nullptr},
    {"SFImage_too_short", VF::SFIMAGE, numeric<double>(1, 2, {0, 0}), nullptr},
    {"SFImage_huge_sizes", VF::SFIMAGE, numeric<double>(1, 4, {4294967296.0, 4294967296.0, 1, 0}), nullptr},
    {"SFImage_char", VF::SFIMAGE, chars("0 0 0"), nullptr},
    {"MFFloat_matrix", VF::MFFLOAT, numeric<float>(2, 2, {1, 2, 3, 4}), nullptr},
    {"MFFloat_logical", VF::MFFLOAT, logical(1, 1, {true}), nullptr},
    {"MFFloat_empty_logical", VF::MFFLOAT, logical(0, 0, {}), nullptr},
    {"MFFloat_char", VF::MFFLOAT, chars("1"), nullptr},
    {"MFFloat_cell", VF::MFFLOAT, cell(1, 1, {"1"}), nullptr},
    {"MFInt32_one_fraction_rejects_all", VF::MFINT32, numeric<double>(3, 1, {1, 2.5, 3}), nullptr},
    {"MFInt32_out_of_range", VF::MFINT32, numeric<std::uint32_t>(2, 1, {1, 2147483648u}), nullptr},
    {"MFInt32_nan", VF::MFINT32, numeric<double>(1, 1, {kNaN}), nullptr},
    {"MFVec3f_columns_per_value", VF::MFVEC3F, numeric<float>(3, 2, {1, 2, 3, 4, 5, 6}), nullptr},
    {"MFVec3f_flat_not_multiple", VF::MFVEC3F, numeric<float>(1, 4, {1, 2, 3, 4}), nullptr},
    {"MFVec3f_wrong_width", VF::MFVEC3F, numeric<float>(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}), nullptr},
    {"MFVec2f_3_columns", VF::MFVEC2F, numeric<float>(2, 3, {1, 2, 3, 4, 5, 6}), nullptr},
    {"MFRotation_3_columns", VF::MFROTATION, numeric<float>(1, 3, {1, 2, 3}), nullptr},
    {"MFString_double", VF::MFSTRING, numeric<double>(1, 1, {1}), nullptr},
    {"MFString_logical", VF::MFSTRING, logical(1, 1, {true}), nullptr},
    {"MFString_cell_not_text", VF::MFSTRING, cellWithHole(3, 1, {"a", "b", "c"}, 1), nullptr},
    {"MFString_char_not_utf8", VF::MFSTRING, chars("\xFF\xFE"), nullptr},
    {"MFString_cell_one_not_utf8", VF::MFSTRING, cell(2, 1, {"ok", "\xED\xBF\xBF"}), nullptr},
};
// The Accepted and Rejected prefixes keep test names distinct between the two tables even if a
// case name appears in both.
INSTANTIATE_TEST_SUITE_P(Rejected, ExtValueWrite, testing::ValuesIn(kRejected),
                         [](const auto& info) { return std::string(info.param.name); });

// Classes that are never numbers, texts or cells (struct 2, the unused 5, out-of-range codes)
// and data that is not there are refused by every type.
TEST(ExtValueWriteAnyType, RefusesUnknownClassesAndMissingData) {
    // A real buffer, so in the first group of calls below only the class can be the reason for a
    // refusal.
    const double one[4] = {1, 1, 1, 1};
    // Covers all 18 value types; node types never come up, because kValueTypeCodes leaves them
    // out.
    for (int code : kValueTypeCodes) {
        auto field = sampleField(code);
        // Taken once per field and checked after every refused call below.
        const std::string before = printed(*field);
        // Each class is tried with a plain 1x1 shape and non-null data, so the refusal must come
        // from the class code alone.
        for (int classId : {0, 2, 5, 16, -1}) {
            EXPECT_FALSE(field->setExtValue(classId, 1, 1, one)) << field->fieldTypeName() << " class " << classId;
        }
        // Double is a class some types accept, such as SFFloat, so this shows that null data is
        // refused even when the class would fit.
        EXPECT_FALSE(field->setExtValue(vrml::host::Double, 1, 1, nullptr)) << field->fieldTypeName();
        // Char is likewise accepted by SFString and MFString, yet a null text must still be
        // refused for every type.
        EXPECT_FALSE(field->setExtValue(vrml::host::Char, 1, 1, nullptr)) << field->fieldTypeName();
        // A shape whose element count overflows can only be a corrupted request.
        EXPECT_FALSE(field->setExtValue(vrml::host::Double, ~std::size_t{0}, 2, one)) << field->fieldTypeName();
        // Eight refused calls (five classes, two null pointers, one overflowing shape) must leave
        // the printed value unchanged.
        EXPECT_EQ(printed(*field), before);
    }
}

}  // namespace
}  // namespace fieldtest
