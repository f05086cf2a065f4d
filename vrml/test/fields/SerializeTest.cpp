// Stream form of field values: round trips, the documented byte layout, and truncated or hostile
// data that must fail cleanly without touching the field.
#include "FieldSamples.h"
#include "ValueFieldFactory.h"
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace fieldtest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using VF = VrmlField;

// Writes one field into a fresh writer and hands back its bytes.
Bytes serialized(const VrmlField& f) {
    StreamWriter out;
    f.serialize(out);
    return out.release();
}

TEST(Serialize, EveryTypeRoundTrips) {
    for (int code : kValueTypeCodes) {
        SCOPED_TRACE(VF::getTypeName(code));
        // Each type is read both ways: a sample into a default field, and a default into a sample
        // field. Because the target always starts with a different value, a read that appended to
        // old contents instead of replacing them would fail the equals check.
        for (bool empty : {false, true}) {
            const auto source = empty ? vrml::createValueField(code) : sampleField(code);
            const Bytes bytes = serialized(*source);
            auto target = empty ? sampleField(code) : vrml::createValueField(code);
            StreamReader in(bytes);
            ASSERT_TRUE(target->readSerialized(in));
            EXPECT_TRUE(target->equals(*source)) << printed(*target);
            // atEnd shows the read consumed exactly the bytes that serialize wrote, no more and no
            // fewer.
            EXPECT_TRUE(in.atEnd()) << "left " << in.remaining() << " bytes";
        }
    }
}

// The value is read where the message puts it, and what follows stays readable.
TEST(Serialize, ValuesSitBetweenOtherPrimitives) {
    // A string and an int32 frame the MFString. The int32 reading back as 77 proves the field's
    // read stopped at its own last byte.
    StreamWriter out;
    out.WriteString("node");
    sampleField(VF::MFSTRING)->serialize(out);
    out.WriteInt32(77);
    StreamReader in(out.data());
    EXPECT_EQ(in.ReadString(), "node");
    VrmlMFString value;
    ASSERT_TRUE(value.readSerialized(in));
    EXPECT_TRUE(value.equals(*sampleField(VF::MFSTRING)));
    EXPECT_EQ(in.ReadInt32(), 77);
    EXPECT_TRUE(in.ok());
}

TEST(Serialize, ByteLayout) {
    // All multi-byte values are little-endian. A bool is one byte, and int32 -2 is 0xFFFFFFFE with
    // the low byte first. A string is a uint32 length followed by its bytes, with no terminator.
    // SFImage is width, height and components followed by the raw pixel bytes. MF values are a
    // uint32 count followed by each element, and each MFString element carries its own length
    // prefix.
    EXPECT_EQ(serialized(VrmlSFBool(true)), (Bytes{1}));
    EXPECT_EQ(serialized(VrmlSFInt32(-2)), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(serialized(VrmlSFFloat(1.0f)), (Bytes{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(serialized(VrmlSFTime(1.0)), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(serialized(VrmlSFString("hi")), (Bytes{2, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(serialized(VrmlSFVec2f(1.0f, -2.0f)), (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}));
    EXPECT_EQ(serialized(VrmlSFImage(1, 2, 1, {0xAA, 0xBB})),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xAA, 0xBB}));
    EXPECT_EQ(serialized(VrmlMFInt32(std::vector<std::int32_t>{1, -1})),
              (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(serialized(VrmlMFVec3f(std::vector<float>{})), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(serialized(VrmlMFString(std::vector<std::string>{"a", ""})), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0}));
}

// Every proper prefix of every value's bytes fails, and the field keeps its value.
TEST(Serialize, TruncationAtEveryOffsetFailsCleanly) {
    for (int code : kValueTypeCodes) {
        SCOPED_TRACE(VF::getTypeName(code));
        const Bytes bytes = serialized(*sampleField(code));
        // cut runs from 0, the empty buffer, up to size minus one, so every proper prefix is
        // tried, including ones that end inside a count or length.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const Bytes prefix(bytes.begin(), bytes.begin() + cut);
            auto target = vrml::createValueField(code);
            // The clone is taken before the read, so the later equals check shows a failed read
            // left no partial value behind.
            const auto before = target->clone();
            StreamReader in(prefix);
            EXPECT_FALSE(target->readSerialized(in)) << "cut at " << cut;
            EXPECT_TRUE(in.failed());
            EXPECT_TRUE(target->equals(*before)) << "cut at " << cut << ": " << printed(*target);
        }
    }
}

TEST(Serialize, FailedReaderReadsNothing) {
    for (int code : kValueTypeCodes) {
        const Bytes bytes = serialized(*vrml::createValueField(code));
        StreamReader in(bytes);
        // The reader is failed before any byte is read. The read must be refused even though the
        // data is complete, and the sample value must survive.
        in.markFailed();
        auto target = sampleField(code);
        EXPECT_FALSE(target->readSerialized(in)) << VF::getTypeName(code);
        EXPECT_TRUE(target->equals(*sampleField(code)));
    }
}

TEST(Serialize, HostileDataIsRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        int type;
        Bytes bytes;
    };
    // Each case is refused by checking a declared size against the bytes that remain. For example,
    // a count of 2^32-1 Vec3f items would need about 48 GiB against 4 bytes present. The
    // "65535x65535x4" image declares 65535·65535·4 = 17179344900 pixel bytes but supplies 3. Other
    // rows reject values outside the allowed set, such as a bool byte of 2, more than 4
    // components, or pixels with zero components.
    const Case cases[] = {
        {"bool byte 2", VF::SFBOOL, {2}},
        {"string longer than data", VF::SFSTRING, {0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"vec3f count 2^32-1", VF::MFVEC3F, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"int32 count one too many", VF::MFINT32, {2, 0, 0, 0, 1, 0, 0, 0}},
        {"time count beyond data", VF::MFTIME, {0, 0, 0, 1}},
        {"string count beyond data", VF::MFSTRING, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"string list with long text", VF::MFSTRING, {1, 0, 0, 0, 5, 0, 0, 0, 'a'}},
        {"image 65535x65535x4", VF::SFIMAGE, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 4, 0, 0, 0, 1, 2, 3}},
        {"image sizes overflowing", VF::SFIMAGE, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 4, 0, 0, 0}},
        {"image negative width", VF::SFIMAGE, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"image five components", VF::SFIMAGE, {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5}},
        {"image pixels without components", VF::SFIMAGE, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"text with a NUL", VF::SFSTRING, {3, 0, 0, 0, 'a', 0, 'b'}},
        {"text list with a NUL", VF::MFSTRING, {2, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, 0}},
        {"text not UTF-8", VF::SFSTRING, {2, 0, 0, 0, 0xFF, 0xFE}},
        {"text list with a lone surrogate", VF::MFSTRING, {1, 0, 0, 0, 3, 0, 0, 0, 0xED, 0xA0, 0x80}},
    };
    for (const Case& c : cases) {
        // The target starts as the sample, so equals confirms a refused read did not touch it.
        auto target = sampleField(c.type);
        StreamReader in(c.bytes);
        EXPECT_FALSE(target->readSerialized(in)) << c.name;
        EXPECT_TRUE(in.failed()) << c.name;
        EXPECT_TRUE(target->equals(*sampleField(c.type))) << c.name;
    }
}

}  // namespace
}  // namespace fieldtest
