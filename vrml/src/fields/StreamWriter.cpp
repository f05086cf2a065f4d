// Little-endian encoding of message primitives into a growing byte buffer.
#include "vrml/StreamWriter.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Appends the bytes lowest first, so 0x01020304 becomes 04 03 02 01 on any host.
template <typename U>
void appendLittleEndian(std::vector<std::uint8_t>& out, U value) {
    for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// Only the low 8 bits are kept, so 300 is written as 44.
void StreamWriter::WriteByte(int value) { buffer_.push_back(static_cast<std::uint8_t>(value & 0xFF)); }

void StreamWriter::WriteBool(bool value) { buffer_.push_back(value ? 1 : 0); }

// The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
void StreamWriter::WriteInt32(std::int32_t value) { appendLittleEndian(buffer_, static_cast<std::uint32_t>(value)); }

void StreamWriter::WriteUInt32(std::uint32_t value) { appendLittleEndian(buffer_, value); }

// bit_cast writes the float's exact bit pattern, NaN included.
void StreamWriter::WriteFloat(float value) { appendLittleEndian(buffer_, std::bit_cast<std::uint32_t>(value)); }

void StreamWriter::WriteDouble(double value) { appendLittleEndian(buffer_, std::bit_cast<std::uint64_t>(value)); }

// Writes the 4-byte count that prefixes each text and blob; a longer one throws before anything is
// appended.
void StreamWriter::writeLength(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("StreamWriter: a text or blob longer than 4 GiB cannot be written");
    WriteUInt32(static_cast<std::uint32_t>(length));
}

void StreamWriter::WriteString(std::string_view text) {
    writeLength(text.size());
    buffer_.insert(buffer_.end(), text.begin(), text.end());
}

// A null pointer is written as an empty text, a count of 0.
void StreamWriter::WriteString(const char* text) { WriteString(text ? std::string_view(text) : std::string_view()); }

// Formats in two passes: the first vsnprintf only measures, and va_copy gives the second pass
// arguments that the first has not consumed.
void StreamWriter::WriteFormattedString(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // Passing one more than the size leaves room for the NUL that vsnprintf writes, which
        // std::string keeps past size().
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    WriteString(std::string_view(text));
}

void StreamWriter::WriteBlob(std::span<const std::uint8_t> bytes) {
    writeLength(bytes.size());
    WriteBytes(bytes);
}

void StreamWriter::WriteBytes(std::span<const std::uint8_t> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }
