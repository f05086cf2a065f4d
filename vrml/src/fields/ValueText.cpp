// Number and string formatting for printed field values.
#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

namespace vrml::text {

namespace {

template <typename T>
void writeChars(std::ostream& os, T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    os.write(buffer, result.ptr - buffer);
}

// VRML text has no NaN or infinity, and a file holding "nan" would not read back at all; such a
// value is written as the nearest number the text can hold (infinity as the largest finite value
// of its sign, NaN as 0).
template <typename T>
T expressible(T value) {
    if (std::isnan(value)) return T(0);
    if (std::isinf(value)) return std::copysign(std::numeric_limits<T>::max(), value);
    return value;
}

}  // namespace

void writeNumber(std::ostream& os, float value) { writeChars(os, expressible(value)); }
void writeNumber(std::ostream& os, double value) { writeChars(os, expressible(value)); }
void writeNumber(std::ostream& os, std::int32_t value) { writeChars(os, value); }

void writeVrmlString(std::ostream& os, std::string_view text) {
    os.put('"');
    for (char c : text) {
        if (c == '"' || c == '\\') os.put('\\');
        os.put(c);
    }
    os.put('"');
}

void writeChainString(std::ostream& os, std::string_view text) {
    os.put('"');
    for (char c : text) {
        switch (c) {
        case '"': os << "\\\""; break;
        case '\\': os << "\\\\"; break;
        case '\n': os << "\\n"; break;
        case '\r': os << "\\r"; break;
        case '\t': os << "\\t"; break;
        default: os.put(c);
        }
    }
    os.put('"');
}

}  // namespace vrml::text
