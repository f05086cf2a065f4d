// The serial line buffer: bytes collect until a carriage return ends a line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace puck {

class LineBuffer {
public:
    static constexpr std::size_t kSize = 128;
    // Room left for new bytes (the buffer always keeps its terminating zero).
    std::size_t room() const noexcept { return kSize - 1 - length_; }
    // Appends at most room() bytes; the rest is dropped.
    void append(std::span<const char> bytes) noexcept;
    // The first complete line, carriage return included, moved out of the buffer.
    std::optional<std::string> takeLine();
    // A buffer full without any carriage return can never complete: it is dropped so the next
    // line can be read.
    void dropIfStuck() noexcept;
    std::size_t length() const noexcept { return length_; }

private:
    std::array<char, kSize> bytes_{};
    std::size_t length_ = 0;
};

}  // namespace puck
