// Reading fields as host arrays: the natural class and shape of every type, conversions to the
// other classes, and the read-then-write-back round trip.
#include "FieldSamples.h"
#include "HostArrays.h"
#include "ValueFieldFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace fieldtest {
namespace {

using VF = VrmlField;
namespace host = vrml::host;

// Asks the field for its natural shape, then reads it in classId into rows * cols elements of T
// plus one guard element set to 99. It checks that the guard is untouched and returns the values
// without it. T must match the element size that classId writes.
template <typename T>
std::vector<T> readAs(const VrmlField& f, int classId) {
    int natural = 0;
    std::size_t rows = 0, cols = 0;
    f.getExtValueType(&natural, &rows, &cols);
    std::vector<T> out(rows * cols + 1, T(99));  // one guard element past the end
    EXPECT_TRUE(f.getExtValue(classId, out.data())) << f.fieldTypeName() << " as class " << classId;
    EXPECT_EQ(out.back(), T(99)) << "wrote past rows*cols";
    out.pop_back();
    return out;
}

struct Shape {
    int classId;
    std::size_t rows, cols;
    bool operator==(const Shape&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << "class " << s.classId << ' ' << s.rows << 'x' << s.cols;
}
Shape shapeOf(const VrmlField& f) {
    Shape s{};
    f.getExtValueType(&s.classId, &s.rows, &s.cols);
    return s;
}

// Lists each type's natural class and shape for its sample and for its default. Empty MF types
// keep their column count with 0 rows, and SFString's column count is its character count.
// SFImage's default is 1 x 3, just width, height and components with no pixels, while the
// two-pixel sample is 1 x 5.
TEST(ExtValueRead, NaturalClassAndShapeOfEveryType) {
    struct Case {
        int type;
        Shape sample;   // the shape of sampleField(type)
        Shape empty;    // the shape of the type's default value
    };
    const Case cases[] = {
        {VF::SFBOOL, {host::Logical, 1, 1}, {host::Logical, 1, 1}},
        {VF::SFCOLOR, {host::Single, 1, 3}, {host::Single, 1, 3}},
        {VF::SFFLOAT, {host::Single, 1, 1}, {host::Single, 1, 1}},
        {VF::SFIMAGE, {host::Double, 1, 5}, {host::Double, 1, 3}},
        {VF::SFINT32, {host::Int32, 1, 1}, {host::Int32, 1, 1}},
        {VF::SFROTATION, {host::Single, 1, 4}, {host::Single, 1, 4}},
        {VF::SFSTRING, {host::Char, 1, 24}, {host::Char, 1, 0}},
        {VF::SFTIME, {host::Double, 1, 1}, {host::Double, 1, 1}},
        {VF::SFVEC2F, {host::Single, 1, 2}, {host::Single, 1, 2}},
        {VF::SFVEC3F, {host::Single, 1, 3}, {host::Single, 1, 3}},
        {VF::MFCOLOR, {host::Single, 2, 3}, {host::Single, 0, 3}},
        {VF::MFFLOAT, {host::Single, 3, 1}, {host::Single, 0, 1}},
        {VF::MFINT32, {host::Int32, 3, 1}, {host::Int32, 0, 1}},
        {VF::MFROTATION, {host::Single, 2, 4}, {host::Single, 0, 4}},
        {VF::MFSTRING, {host::Cell, 4, 1}, {host::Cell, 0, 1}},
        {VF::MFTIME, {host::Double, 3, 1}, {host::Double, 0, 1}},
        {VF::MFVEC2F, {host::Single, 3, 2}, {host::Single, 0, 2}},
        {VF::MFVEC3F, {host::Single, 2, 3}, {host::Single, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VrmlField::getTypeName(c.type));
        EXPECT_EQ(shapeOf(*sampleField(c.type)), c.sample);
        EXPECT_EQ(shapeOf(*vrml::createValueField(c.type)), c.empty);
    }
}

TEST(ExtValueRead, NumbersInTheirNaturalClass) {
    EXPECT_EQ(readAs<float>(*sampleField(VF::SFVEC3F), host::Single), (std::vector<float>{1.0f, -0.0f, 3e38f}));
    EXPECT_EQ(readAs<std::int32_t>(*sampleField(VF::SFINT32), host::Int32),
              std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min()});
    EXPECT_EQ(readAs<double>(*sampleField(VF::SFTIME), host::Double), std::vector<double>{1234567890.125});
    EXPECT_EQ(readAs<std::int32_t>(*sampleField(VF::MFINT32), host::Int32),
              (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min(), 0,
                                         std::numeric_limits<std::int32_t>::max()}));
    // One row per value, column-major: [1 2 3; 4 5 6] is stored 1 4 2 5 3 6.
    EXPECT_EQ(readAs<float>(*sampleField(VF::MFVEC3F), host::Single), (std::vector<float>{1, 4, 2, 5, 3, 6}));
    // The three 2D vectors are the rows 1 2, 3 4 and 5 6, stored down the columns.
    EXPECT_EQ(readAs<float>(*sampleField(VF::MFVEC2F), host::Single), (std::vector<float>{1, 3, 5, 2, 4, 6}));
    // Two rotation rows, 0 1 0 0 and 0 0 1 3.14159, stored column by column: 0 0, 1 0, 0 1, 0
    // 3.14159.
    EXPECT_EQ(readAs<float>(*sampleField(VF::MFROTATION), host::Single),
              (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 3.14159f}));
    // The image as its number list: width, height, components, then one packed integer per pixel.
    EXPECT_EQ(readAs<double>(*sampleField(VF::SFIMAGE), host::Double),
              (std::vector<double>{2, 1, 3, 0xFF0000, 0x0080FF}));
}

TEST(ExtValueRead, LogicalAndTextForms) {
    bool b = false;
    ASSERT_TRUE(sampleField(VF::SFBOOL)->getExtValue(host::Logical, &b));
    EXPECT_TRUE(b);

    // Read as char (the logical-as-char preference), a truth value is its VRML word.
    const char* text = nullptr;
    // An SFBool read in the Char class gives a pointer to the text TRUE or FALSE rather than a
    // number.
    ASSERT_TRUE(sampleField(VF::SFBOOL)->getExtValue(host::Char, &text));
    EXPECT_STREQ(text, "TRUE");
    ASSERT_TRUE(VrmlSFBool(false).getExtValue(host::Char, &text));
    EXPECT_STREQ(text, "FALSE");

    auto str = sampleField(VF::SFSTRING);
    ASSERT_TRUE(str->getExtValue(host::Char, &text));
    // The string comes out as raw characters, with its quotes, backslash and newline not escaped.
    EXPECT_STREQ(text, "say \"hi\" \\ bye\nnext line");

    auto list = sampleField(VF::MFSTRING);
    const char* const* texts = nullptr;
    // The Cell class gives an array of C strings, one per element, and the empty second string is
    // kept as its own entry.
    ASSERT_TRUE(list->getExtValue(host::Cell, &texts));
    ASSERT_NE(texts, nullptr);
    EXPECT_STREQ(texts[0], "a");
    EXPECT_STREQ(texts[1], "");
    EXPECT_STREQ(texts[2], "quote\"back\\slash");
    EXPECT_STREQ(texts[3], "line\nbreak");
}

// The data-type preferences read int32 and single values as double; every numeric type can also be
// read in any other numeric class.
TEST(ExtValueRead, OtherNumericClasses) {
    EXPECT_EQ(readAs<double>(*sampleField(VF::MFVEC3F), host::Double), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    // The float 0.1 is widened, not reparsed, so the double equals double(0.1f) rather than 0.1.
    EXPECT_EQ(readAs<double>(*sampleField(VF::SFFLOAT), host::Double), std::vector<double>{double(0.1f)});
    EXPECT_EQ(readAs<double>(*sampleField(VF::MFINT32), host::Double),
              (std::vector<double>{-2147483648.0, 0, 2147483647.0}));
    EXPECT_EQ(readAs<double>(*sampleField(VF::SFBOOL), host::Double), std::vector<double>{1});
    EXPECT_EQ(readAs<std::uint32_t>(*sampleField(VF::SFIMAGE), host::UInt32),
              (std::vector<std::uint32_t>{2, 1, 3, 0xFF0000, 0x0080FF}));
    // Integer classes round halves away from zero, saturate, and take NaN as 0.
    VrmlMFFloat floats(std::vector<float>{2.5f, -2.5f, 1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN(), 0.49f});
    // Traced: 2.5 -> 3 and -2.5 -> -3, 1e20 and -1e20 saturate to the int32 limits, NaN -> 0, and
    // 0.49 rounds to 0.
    EXPECT_EQ(readAs<std::int32_t>(floats, host::Int32),
              (std::vector<std::int32_t>{3, -3, std::numeric_limits<std::int32_t>::max(),
                                         std::numeric_limits<std::int32_t>::min(), 0, 0}));
    EXPECT_EQ(readAs<std::uint8_t>(floats, host::UInt8), (std::vector<std::uint8_t>{3, 0, 255, 0, 0, 0}));
    EXPECT_EQ(readAs<std::int8_t>(*sampleField(VF::MFINT32), host::Int8), (std::vector<std::int8_t>{-128, 0, 127}));
    // In UInt64 the negative minimum saturates to 0, while 2147483647 fits unchanged.
    EXPECT_EQ(readAs<std::uint64_t>(*sampleField(VF::MFINT32), host::UInt64),
              (std::vector<std::uint64_t>{0, 0, 2147483647}));
}

TEST(ExtValueRead, ClassesAFieldCannotGive) {
    // One scratch buffer serves every case. Each call is expected to return false for a class its
    // type does not offer, including two bare class numbers.
    double sink[16] = {};
    const struct {
        int type;
        int classId;
    } cases[] = {
        {VF::SFFLOAT, host::Char},    {VF::SFFLOAT, host::Cell},     {VF::SFFLOAT, host::Logical},
        {VF::MFVEC3F, host::Char},    {VF::MFVEC3F, host::Logical},  {VF::SFINT32, 2},
        {VF::SFSTRING, host::Double}, {VF::SFSTRING, host::Cell},    {VF::MFSTRING, host::Char},
        {VF::MFSTRING, host::Double}, {VF::SFIMAGE, host::Char},     {VF::SFBOOL, host::Cell},
        {VF::SFVEC2F, 16},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(sampleField(c.type)->getExtValue(c.classId, sink))
            << VrmlField::getTypeName(c.type) << " as class " << c.classId;
    }
}

// Whatever a field gives in its natural class and shape, it takes back unchanged.
TEST(ExtValueRead, NaturalValueWritesBackUnchanged) {
    // For every value type, a sample and a default are each read in their natural class and shape,
    // then written into a field of the other kind. Because a default receives the sample and a
    // sample receives the default, the equality check cannot pass on a target left untouched.
    for (int code : kValueTypeCodes) {
        SCOPED_TRACE(VrmlField::getTypeName(code));
        for (bool empty : {false, true}) {
            auto source = empty ? vrml::createValueField(code) : sampleField(code);
            const Shape s = shapeOf(*source);
            // uint64_t elements are wide enough for any numeric class, and the extra element keeps
            // the buffer non-empty when an empty MF value has 0 rows.
            std::vector<std::uint64_t> numbers(s.rows * s.cols + 1);  // large enough for any class
            const void* data = numbers.data();
            const char* text = nullptr;
            const char* const* texts = nullptr;
            // Char and Cell hand out a pointer to the field's own text instead of filling the
            // buffer, so data is pointed at that text for the write-back.
            if (s.classId == host::Char) {
                ASSERT_TRUE(source->getExtValue(s.classId, &text));
                data = text;
            } else if (s.classId == host::Cell) {
                ASSERT_TRUE(source->getExtValue(s.classId, &texts));
                data = texts;
            } else {
                ASSERT_TRUE(source->getExtValue(s.classId, numbers.data()));
            }
            auto target = empty ? sampleField(code) : vrml::createValueField(code);
            ASSERT_TRUE(target->setExtValue(s.classId, s.rows, s.cols, data)) << "empty=" << empty;
            EXPECT_TRUE(target->equals(*source)) << printed(*target) << " vs " << printed(*source);
        }
    }
}

// Texts handed out in the Cell class must stay readable after the field is copied, and the copy
// gives its own texts for the same values.
TEST(ExtValueRead, TextsLiveUntilTheFieldChanges) {
    VrmlMFString list(std::vector<std::string>{"first", "second"});
    const char* const* texts = nullptr;
    ASSERT_TRUE(list.getExtValue(host::Cell, &texts));
    const VrmlMFString copy = list;  // copying the field leaves the handed-out texts alone
    EXPECT_STREQ(texts[1], "second");
    ASSERT_TRUE(copy.getExtValue(host::Cell, &texts));
    EXPECT_STREQ(texts[0], "first");
}

}  // namespace
}  // namespace fieldtest
