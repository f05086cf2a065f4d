// The serial line protocol: axis lines ('d') and button lines ('k') in four-bit characters.
#pragma once

#include "AxisRecord.hpp"

#include <string_view>

namespace puck {

// Stores what the line carries into record; other lines, and lines too short for what their first
// character announces, change nothing.
void decodeSerialLine(std::string_view line, AxisRecord& record) noexcept;

}  // namespace puck
