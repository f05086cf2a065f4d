/*
 * Decodes one serial line into an AxisRecord from the low four bits of each character: 'd' lines
 * set six axes, 'k' lines the button word.
 */
#include "SerialDecode.hpp"

namespace puck {

namespace {
int nibble(char c) noexcept { return static_cast<unsigned char>(c) & 0x0F; }
}  // namespace

void decodeSerialLine(std::string_view line, AxisRecord& record) noexcept {
    if (line.empty()) return;
    if (line[0] == 'd' && line.size() >= 25) {
        for (int axis = 0; axis < 6; ++axis) {
            int value = 0;
            for (int k = 0; k < 4; ++k) value = value * 16 + nibble(line[static_cast<std::size_t>(1 + axis * 4 + k)]);
            // Example: "8002" builds 32770, stored as 2.
            record[static_cast<std::size_t>(axis)] = value - 32768;
        }
    } else if (line[0] == 'k' && line.size() >= 4) {
        // The first character is least significant: "k500" gives word 5.
        record[kButtonWord] = nibble(line[3]) * 256 + nibble(line[2]) * 16 + nibble(line[1]);
    }
}

}  // namespace puck
