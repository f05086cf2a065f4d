// Text forms of field scalars shared by the VRML and simple-chain writers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace vrml::text {

// Shortest decimal form that reads back to the same value. VRML text has no NaN or infinity: NaN
// is written as 0 and infinity as the largest finite value of its sign.
void writeNumber(std::ostream& os, float value);
void writeNumber(std::ostream& os, double value);
void writeNumber(std::ostream& os, std::int32_t value);

// VRML string literal: quoted, with " and \ escaped; other characters, line breaks included, as is.
void writeVrmlString(std::ostream& os, std::string_view text);
// Simple-chain string: as the VRML literal, and line feed, carriage return and tab escaped as
// \n, \r and \t so that a value never spans lines.
void writeChainString(std::ostream& os, std::string_view text);

}  // namespace vrml::text
