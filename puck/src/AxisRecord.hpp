// Six axes and the button word, as the devices report them.
#pragma once

#include <array>
#include <cstdint>

namespace puck {

// Entries 0-2 translation x, y, z; 3-5 rotation x, y, z; 6 the button word (bit i = button i + 1).
using AxisRecord = std::array<int32_t, 7>;
constexpr int kButtonWord = 6;

}  // namespace puck
