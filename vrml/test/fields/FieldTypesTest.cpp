// Field type codes and names, default values, copies and exact comparison.
#include "FieldSamples.h"
#include "ValueFieldFactory.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace fieldtest {
namespace {

using VF = VrmlField;

// SF types run from 1 to 11 and each MF type is its SF code + 128; for example, MFRotation 135 −
// 128 = 7 is SFRotation.
TEST(FieldTypes, CodesAndNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {1, "SFBool"},    {2, "SFColor"},   {3, "SFFloat"},   {4, "SFImage"},     {5, "SFInt32"},
        {6, "SFNode"},    {7, "SFRotation"}, {8, "SFString"}, {9, "SFTime"},      {10, "SFVec2f"},
        {11, "SFVec3f"},  {130, "MFColor"}, {131, "MFFloat"}, {133, "MFInt32"},   {134, "MFNode"},
        {135, "MFRotation"}, {136, "MFString"}, {137, "MFTime"}, {138, "MFVec2f"}, {139, "MFVec3f"},
    };
    for (const auto& c : cases) {
        // ASSERT stops the test at the first unknown code instead of reporting every later
        // comparison as well.
        ASSERT_NE(VF::getTypeName(c.code), nullptr) << c.code;
        EXPECT_STREQ(VF::getTypeName(c.code), c.name);
        // Name and code must round-trip in both directions.
        EXPECT_EQ(VF::typeFromName(c.name), c.code);
        EXPECT_EQ(VF::isMultiple(c.code), c.code > 128) << c.name;
        // A multiple-value type is its single-value type + 128, with the same name after "MF".
        if (VF::isMultiple(c.code)) {
            // substr(2) drops "SF" and c.name + 2 skips "MF": for 139, "SFVec3f" gives "Vec3f",
            // which matches "MFVec3f" + 2.
            EXPECT_EQ(std::string(VF::getTypeName(c.code - 128)).substr(2), c.name + 2);
        }
    }
    // The codes are gaps and edges: 0, 12 just past SFVec3f, 128 itself, 129 and 132 with no MF
    // partner, and 140 past MFVec3f.
    for (int unknown : {0, -1, 12, 128, 129, 132, 140, 255, 1000}) EXPECT_EQ(VF::getTypeName(unknown), nullptr) << unknown;
    // Name lookup is exact and case-sensitive, so a wrong case or a trailing space gives NO_FIELD.
    for (const char* unknown : {"", "SFbool", "sfbool", "MFBool", "SFVec3d", "SFNode "})
        EXPECT_EQ(VF::typeFromName(unknown), VF::NO_FIELD) << unknown;
}

TEST(FieldTypes, ValueFieldsByCode) {
    std::set<int> seen;
    for (int code : kValueTypeCodes) {
        // createValueField builds a field holding its type's default value.
        const auto field = vrml::createValueField(code);
        ASSERT_TRUE(field) << code;
        EXPECT_EQ(field->fieldType(), code);
        EXPECT_STREQ(field->fieldTypeName(), VF::getTypeName(code));
        EXPECT_FALSE(field->hasChildren());
        seen.insert(code);
    }
    // The set size matches the array size only if kValueTypeCodes has no duplicates.
    EXPECT_EQ(seen.size(), kValueTypeCodes.size());
    // Node fields come from VrmlField::create, which needs the node part of the library.
    EXPECT_EQ(vrml::createValueField(VF::SFNODE), nullptr);
    EXPECT_EQ(vrml::createValueField(VF::MFNODE), nullptr);
    EXPECT_EQ(vrml::createValueField(0), nullptr);
    EXPECT_EQ(vrml::createValueField(12), nullptr);
}

TEST(FieldTypes, ClonesAreEqualAndIndependent) {
    for (int code : kValueTypeCodes) {
        SCOPED_TRACE(VF::getTypeName(code));
        const auto original = sampleField(code);
        // Copied through the generic interface, so the dynamic type must be kept as well as the
        // value.
        const auto copy = original->clone();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->fieldType(), code);
        EXPECT_TRUE(copy->equals(*original));
        EXPECT_TRUE(original->equals(*copy));
        // Changing the copy leaves the original as it was.
        const auto fresh = vrml::createValueField(code);
        // The default must differ from the sample; otherwise overwriting the copy with it below
        // would prove nothing.
        EXPECT_FALSE(fresh->equals(*original));
        StreamWriter out;
        // Serialising the default and reading it back into the copy changes the copy through the
        // generic interface.
        fresh->serialize(out);
        StreamReader in(out.data());
        ASSERT_TRUE(copy->readSerialized(in));
        EXPECT_TRUE(copy->equals(*fresh)) << printed(*copy);
        // The original must still print like a newly built sample, so the clone shares no storage
        // with it.
        EXPECT_EQ(printed(*original), printed(*sampleField(code)));
    }
}

TEST(FieldTypes, EqualsNeedsTheSameType) {
    // Same scalars, different types: SFColor and SFVec3f, MFColor and MFVec3f, SFFloat and MFFloat.
    EXPECT_FALSE(VrmlSFColor(1, 2, 3).equals(VrmlSFVec3f(1, 2, 3)));
    EXPECT_FALSE(VrmlMFColor(std::vector<float>{1, 2, 3}).equals(VrmlMFVec3f(std::vector<float>{1, 2, 3})));
    EXPECT_FALSE(VrmlMFFloat(std::vector<float>{}).equals(VrmlMFTime(std::vector<double>{})));
    EXPECT_FALSE(VrmlSFFloat(1).equals(VrmlSFTime(1)));
    EXPECT_FALSE(VrmlSFString("a").equals(VrmlMFString(std::vector<std::string>{"a"})));
    // All 18 × 17 = 306 ordered pairs of distinct types are compared.
    for (int a : kValueTypeCodes)
        for (int b : kValueTypeCodes)
            if (a != b) {
                EXPECT_FALSE(sampleField(a)->equals(*sampleField(b))) << a << " vs " << b;
            }
}

// Equal exactly when the printed values are equal: -0 differs from 0, a NaN equals itself.
TEST(FieldTypes, EqualsComparesExactly) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(VrmlSFFloat(0.0f).equals(VrmlSFFloat(-0.0f)));
    EXPECT_TRUE(VrmlSFFloat(nan).equals(VrmlSFFloat(nan)));
    EXPECT_FALSE(VrmlSFVec3f(1, 2, 3).equals(VrmlSFVec3f(1, 2, std::nextafter(3.0f, 4.0f))));
    EXPECT_TRUE(VrmlMFVec3f(std::vector<float>{nan, 0, 1}).equals(VrmlMFVec3f(std::vector<float>{nan, 0, 1})));
    EXPECT_FALSE(VrmlMFVec3f(std::vector<float>{1, 2, 3}).equals(VrmlMFVec3f(std::vector<float>{1, 2, 3, 1, 2, 3})));
    // 0.1f widened to double is 0.10000000149011612, so it differs from the double 0.1.
    EXPECT_FALSE(VrmlSFTime(0.1).equals(VrmlSFTime(double(0.1f))));
    EXPECT_FALSE(VrmlSFImage(1, 1, 1, {7}).equals(VrmlSFImage(1, 1, 1, {8})));
    // Same pixel bytes, but 2x1 and 1x2 differ, so the sizes take part in the comparison.
    EXPECT_FALSE(VrmlSFImage(2, 1, 1, {7, 7}).equals(VrmlSFImage(1, 2, 1, {7, 7})));
    // Element boundaries count, so {"a","b"} is not equal to {"ab"}.
    EXPECT_FALSE(VrmlMFString(std::vector<std::string>{"a", "b"}).equals(VrmlMFString(std::vector<std::string>{"ab"})));
}

TEST(FieldTypes, ImageSizesMustFitTogether) {
    VrmlSFImage image(1, 1, 3, {1, 2, 3});
    // 2 × 1 × 3 needs 6 bytes, but only 3 are given.
    EXPECT_FALSE(image.set(2, 1, 3, {1, 2, 3}));           // too few bytes
    EXPECT_FALSE(image.set(1, 1, 5, {1, 2, 3, 4, 5}));     // five components
    EXPECT_FALSE(image.set(-1, -1, 1, {1}));               // negative sizes
    EXPECT_FALSE(image.set(1, 1, 0, {}));                  // a pixel without components
    // 65536 × 65536 = 4294967296 pixels is more than any 32-bit count can hold, and no data is
    // given.
    EXPECT_FALSE(image.set(65536, 65536, 1, {}));          // sizes far beyond the data
    // None of the five refused sets changed the 1x1 three-component value.
    EXPECT_EQ(printed(image), "1 1 3 0x010203");
    EXPECT_TRUE(image.set(0, 0, 0, {}));
    EXPECT_EQ(printed(image), "0 0 0");
    // 0 × 5 × 3 = 0 bytes, so empty data fits while the sizes are kept.
    EXPECT_TRUE(image.set(0, 5, 3, {}));                   // empty, but keeps its sizes
    EXPECT_EQ(printed(image), "0 5 3");
    // The constructor makes an impossible image empty.
    EXPECT_EQ(printed(VrmlSFImage(3, 3, 3, {1})), "0 0 0");
}

TEST(FieldTypes, MultipleValueFieldsKeepWholeValues) {
    // 5 floats hold one whole 3-vector; the 2 left over are dropped.
    VrmlMFVec3f points(std::vector<float>{1, 2, 3, 4, 5});  // a partial value is dropped
    EXPECT_EQ(points.size(), 1u);
    // 7 floats give two vectors, and the seventh is dropped.
    points.set({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(points.size(), 2u);
    // The second vector is {4, 5, 6}, so its third component is 6.
    EXPECT_EQ(points[1][2], 6.0f);
}

}  // namespace
}  // namespace fieldtest
