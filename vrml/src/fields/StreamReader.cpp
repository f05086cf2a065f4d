// Bounds-checked little-endian decoding of message primitives with a sticky failure state.
#include "vrml/StreamReader.h"

#include <bit>
#include <cstring>

namespace {

template <typename U>
U fromLittleEndian(const std::uint8_t* p) {
    U value = 0;
    // Byte order is fixed regardless of the host. Example: bytes 01 02 00 00 give 0x0201 = 513.
    for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(p[i]) << (8 * i);
    return value;
}

}  // namespace

bool StreamReader::take(std::size_t n, const std::uint8_t*& p) {
    // Written as n > size - pos, so pos + n can never overflow while pos stays within size. After
    // one failure, every later read also fails and yields zero values.
    if (failed_ || n > bytes_.size() - pos_) {
        failed_ = true;
        return false;
    }
    p = bytes_.data() + pos_;
    pos_ += n;
    return true;
}

int StreamReader::ReadByte() {
    const std::uint8_t* p = nullptr;
    // A failed read returns 0, which looks like a real zero byte. Only the failed state tells them
    // apart.
    return take(1, p) ? *p : 0;
}

bool StreamReader::ReadBool() { return ReadByte() != 0; }

std::uint32_t StreamReader::ReadUInt32() {
    const std::uint8_t* p = nullptr;
    return take(4, p) ? fromLittleEndian<std::uint32_t>(p) : 0;
}

std::int32_t StreamReader::ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }

// The bits are reinterpreted, not converted.
float StreamReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

double StreamReader::ReadDouble() {
    const std::uint8_t* p = nullptr;
    return std::bit_cast<double>(take(8, p) ? fromLittleEndian<std::uint64_t>(p) : std::uint64_t{0});
}

std::uint32_t StreamReader::ReadCount(std::size_t minItemBytes) {
    const std::uint32_t count = ReadUInt32();
    if (failed_) return 0;
    const std::size_t perItem = minItemBytes ? minItemBytes : 1;
    // Rejects a count larger than the remaining bytes could hold, before the caller allocates
    // anything. Example: 10 bytes left at 4 per item allow 2, so a count of 3 fails. A minimum of
    // 0 is treated as 1.
    if (count > remaining() / perItem) {
        failed_ = true;
        return 0;
    }
    return count;
}

std::string StreamReader::ReadString() {
    const std::uint32_t length = ReadCount(1);
    const std::uint8_t* p = nullptr;
    // On failure the result is an empty string.
    return take(length, p) ? std::string(reinterpret_cast<const char*>(p), length) : std::string();
}

std::vector<std::uint8_t> StreamReader::ReadBlob() {
    const std::uint32_t length = ReadCount(1);
    const std::uint8_t* p = nullptr;
    return take(length, p) ? std::vector<std::uint8_t>(p, p + length) : std::vector<std::uint8_t>();
}

bool StreamReader::ReadBytes(std::span<std::uint8_t> dest) {
    const std::uint8_t* p = nullptr;
    if (!take(dest.size(), p)) return false;
    // An empty destination succeeds without touching memcpy.
    if (!dest.empty()) std::memcpy(dest.data(), p, dest.size());
    return true;
}
