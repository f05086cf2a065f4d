// StreamReader: reads a little-endian binary message from a byte span and never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads what StreamWriter writes. Failure is sticky: a read that does not fit in the remaining
// bytes (or a value a caller declares malformed with markFailed) fails the reader, and from then
// on every read returns 0, false or empty without moving. Lengths and counts are checked against
// the remaining bytes before anything is allocated, so hostile data cannot ask for large buffers.
class StreamReader {
public:
    explicit StreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    StreamReader(const void* data, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(data), data ? size : 0) {}

    int ReadByte();                         // 0..255
    bool ReadBool();                        // any nonzero byte is true
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<std::uint8_t> ReadBlob();
    // Exactly dest.size() raw bytes; false (and failed) when fewer remain.
    bool ReadBytes(std::span<std::uint8_t> dest);
    // A UInt32 count of items of at least minItemBytes bytes each (minItemBytes >= 1); fails and
    // gives 0 when the remaining bytes cannot hold that many.
    std::uint32_t ReadCount(std::size_t minItemBytes);

    bool failed() const { return failed_; }
    bool ok() const { return !failed_; }
    void markFailed() { failed_ = true; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    bool atEnd() const { return remaining() == 0; }

private:
    // Points p at the next n bytes and moves past them; false (and failed) when they are not all there.
    bool take(std::size_t n, const std::uint8_t*& p);

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};
