/*
 * Collects serial bytes in a fixed array of kSize chars and hands out lines that end in a carriage
 * return. append copies only what fits, takeLine cuts the first line off the front and shifts the
 * rest down, and dropIfStuck empties a full buffer that holds no carriage return.
 */
#include "LineBuffer.hpp"

#include <algorithm>
#include <cstring>

namespace puck {

void LineBuffer::append(std::span<const char> bytes) noexcept {
    // Extra bytes are lost: with length_ 120 and kSize 128, room() is 7, so a 10-byte span keeps
    // only its first 7.
    const std::size_t n = std::min(bytes.size(), room());
    std::memcpy(bytes_.data() + length_, bytes.data(), n);
    length_ += n;
}

std::optional<std::string> LineBuffer::takeLine() {
    const auto end = std::find(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length_), '\r');
    if (end == bytes_.begin() + static_cast<std::ptrdiff_t>(length_)) return std::nullopt;
    // The +1 keeps the '\r' in the returned line and removes it from the buffer.
    const auto lineLength = static_cast<std::size_t>(end - bytes_.begin()) + 1;
    std::string line(bytes_.data(), lineLength);
    // The line and the remainder share one array, so memmove is needed here rather than memcpy.
    std::memmove(bytes_.data(), bytes_.data() + lineLength, length_ - lineLength);
    // Zeroing the vacated tail keeps every byte past length_ at zero.
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(length_ - lineLength), bytes_.end(), '\0');
    length_ -= lineLength;
    return line;
}

void LineBuffer::dropIfStuck() noexcept {
    if (room() == 0 && std::find(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length_), '\r') ==
                           bytes_.begin() + static_cast<std::ptrdiff_t>(length_)) {
        bytes_.fill('\0');
        length_ = 0;
    }
}

}  // namespace puck
