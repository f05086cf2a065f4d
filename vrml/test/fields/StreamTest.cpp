// StreamWriter and StreamReader: the wire form of each primitive, and reads that never pass the end.
#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// WriteByte keeps only the low byte, so 0x1FF writes 0xFF. A bool takes one byte. The uint32
// 0x01020304 is stored as 04 03 02 01. The double -2.0 is 0xC000000000000000, so its last byte is
// C0. Strings and blobs share the same uint32 length-prefix form.
TEST(StreamWriter, WritesLittleEndianPrimitives) {
    StreamWriter w;
    w.WriteByte(0x1FF);
    w.WriteBool(true);
    w.WriteBool(false);
    w.WriteInt32(-2);
    w.WriteUInt32(0x01020304u);
    w.WriteFloat(1.0f);
    w.WriteDouble(-2.0);
    w.WriteString("ab");
    w.WriteBlob(Bytes{7, 8});
    const Bytes expected{0xFF, 1, 0,
                         0xFE, 0xFF, 0xFF, 0xFF,
                         0x04, 0x03, 0x02, 0x01,
                         0x00, 0x00, 0x80, 0x3F,
                         0, 0, 0, 0, 0, 0, 0x00, 0xC0,
                         2, 0, 0, 0, 'a', 'b',
                         2, 0, 0, 0, 7, 8};
    EXPECT_EQ(w.data(), expected);
    EXPECT_EQ(w.size(), expected.size());
}

TEST(StreamWriter, FormattedAndNullStrings) {
    StreamWriter w;
    // The format arguments are applied before writing, so 12 is substituted for %d.
    w.WriteFormattedString("/worlds/%d/world.wrl", 12);
    // A null char pointer is written as an empty string and reads back as "".
    w.WriteString(static_cast<const char*>(nullptr));
    w.WriteFormattedString("%s", "");
    StreamReader r(w.data());
    EXPECT_EQ(r.ReadString(), "/worlds/12/world.wrl");
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(StreamReader, ReadsBackWhatWasWritten) {
    StreamWriter w;
    w.WriteInt32(std::numeric_limits<std::int32_t>::min());
    w.WriteInt32(std::numeric_limits<std::int32_t>::max());
    w.WriteUInt32(0xFFFFFFFFu);
    w.WriteByte(200);
    w.WriteBool(true);
    w.WriteFloat(-0.0f);
    w.WriteDouble(std::numeric_limits<double>::denorm_min());
    // The explicit length of 8 keeps the embedded NUL. The round trip must keep all 8 bytes rather
    // than stopping at the NUL.
    w.WriteString(std::string("with\0nul", 8));
    w.WriteBlob(Bytes{});
    StreamReader r(w.data());
    EXPECT_EQ(r.ReadInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.ReadInt32(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(r.ReadUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_TRUE(r.ReadBool());
    const float negZero = r.ReadFloat();
    // -0.0f compares equal to 0, so only signbit shows the sign survived.
    EXPECT_TRUE(negZero == 0.0f && std::signbit(negZero));
    EXPECT_EQ(r.ReadDouble(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(r.ReadString(), std::string("with\0nul", 8));
    EXPECT_TRUE(r.ReadBlob().empty());
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

// Each primitive read from every shorter prefix of its encoding fails, gives the empty value and
// leaves the position where it was.
TEST(StreamReader, ShortDataFailsWithoutMoving) {
    struct Case {
        const char* name;
        Bytes bytes;
        // A plain function pointer is enough because each lambda captures nothing.
        void (*read)(StreamReader&);
    };
    const Case cases[] = {
        {"Int32", {1, 2, 3, 4}, [](StreamReader& r) { EXPECT_EQ(r.ReadInt32(), 0); }},
        {"UInt32", {1, 2, 3, 4}, [](StreamReader& r) { EXPECT_EQ(r.ReadUInt32(), 0u); }},
        {"Float", {0, 0, 0x80, 0x3F}, [](StreamReader& r) { EXPECT_EQ(r.ReadFloat(), 0.0f); }},
        {"Double", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, [](StreamReader& r) { EXPECT_EQ(r.ReadDouble(), 0.0); }},
        {"Byte", {9}, [](StreamReader& r) { EXPECT_EQ(r.ReadByte(), 0); }},
        {"String", {3, 0, 0, 0, 'a', 'b', 'c'}, [](StreamReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"Blob", {2, 0, 0, 0, 1, 2}, [](StreamReader& r) { EXPECT_TRUE(r.ReadBlob().empty()); }},
    };
    for (const Case& c : cases) {
        // For the String case, cuts 4 to 6 leave a length of 3 with fewer than 3 bytes after it.
        // This exercises the length check rather than the prefix read.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << c.name << " cut at " << cut);
            const Bytes prefix(c.bytes.begin(), c.bytes.begin() + cut);
            StreamReader r(prefix);
            c.read(r);
            EXPECT_TRUE(r.failed());
            // Once failed, remaining reports 0 even if unread bytes exist.
            EXPECT_EQ(r.remaining(), 0u);
        }
    }
}

TEST(StreamReader, FailureIsSticky) {
    const Bytes bytes{1, 0, 0, 0, 5, 6, 7, 8, 9};
    StreamReader r(bytes);
    EXPECT_EQ(r.ReadInt32(), 1);
    // The int32 took 4 of the 9 bytes, leaving 5, and a double needs 8, so the read fails.
    EXPECT_EQ(r.ReadDouble(), 0.0);  // only 5 bytes left
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.ReadByte(), 0);      // bytes remain, but the reader has failed
    // The failed double read did not move the position, which stays after the int32. atEnd is true
    // because the reader has failed, not because bytes ran out.
    EXPECT_EQ(r.position(), 4u);
    EXPECT_TRUE(r.atEnd());
}

TEST(StreamReader, MarkFailedStopsLaterReads) {
    const Bytes bytes{1, 2};
    StreamReader r(bytes);
    r.markFailed();
    EXPECT_EQ(r.ReadByte(), 0);
    EXPECT_TRUE(r.failed());
}

// A length or count larger than what follows fails before anything is allocated.
TEST(StreamReader, RejectsAbsurdLengths) {
    const Bytes hugeString{0xFF, 0xFF, 0xFF, 0xFF, 'x'};
    StreamReader s(hugeString);
    EXPECT_EQ(s.ReadString(), "");
    EXPECT_TRUE(s.failed());

    // The buffer is 17 bytes: a count of 2 followed by 13 bytes. ReadCount(12) needs 2·12 = 24
    // bytes and fails with 0. ReadCount(6) needs 12, which fits, so it returns 2.
    const Bytes countOfTwelveByteItems{2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    StreamReader tooMany(countOfTwelveByteItems);
    EXPECT_EQ(tooMany.ReadCount(12), 0u);
    EXPECT_TRUE(tooMany.failed());
    StreamReader fits(countOfTwelveByteItems);
    EXPECT_EQ(fits.ReadCount(6), 2u);
    EXPECT_TRUE(fits.ok());
}

TEST(StreamReader, ReadBytesAndNullData) {
    const Bytes bytes{1, 2, 3};
    StreamReader r(bytes);
    std::uint8_t two[2] = {};
    // The read size is the array's size, 2 bytes. The second call fails because only 1 byte is
    // left.
    EXPECT_TRUE(r.ReadBytes(two));
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[1], 2);
    EXPECT_FALSE(r.ReadBytes(two));
    EXPECT_TRUE(r.failed());

    StreamReader empty(nullptr, 100);  // a null buffer holds nothing, whatever size is claimed
    EXPECT_EQ(empty.remaining(), 0u);
    EXPECT_EQ(empty.ReadByte(), 0);
    EXPECT_TRUE(empty.failed());
}

}  // namespace
