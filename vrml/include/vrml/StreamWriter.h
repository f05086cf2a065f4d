// StreamWriter: builds one little-endian binary message in memory (VR protocol datagrams, field values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

// Wire form, shared with StreamReader: integers and IEEE floats little-endian; Byte and Bool one
// byte; String and Blob a UInt32 byte count followed by the bytes (no terminator).
class StreamWriter {
public:
    void WriteByte(int value);                 // the low 8 bits
    void WriteBool(bool value);                // 1 or 0
    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteString(std::string_view text);   // std::length_error beyond 4 GiB
    void WriteString(const char* text);        // nullptr writes an empty text
    void WriteFormattedString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteBlob(std::span<const std::uint8_t> bytes);
    // Raw bytes without a count, for values whose length the reader knows already.
    void WriteBytes(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& data() const { return buffer_; }
    std::size_t size() const { return buffer_.size(); }
    std::vector<std::uint8_t> release() { return std::exchange(buffer_, {}); }
    void clear() { buffer_.clear(); }

private:
    void writeLength(std::size_t length);
    std::vector<std::uint8_t> buffer_;
};
