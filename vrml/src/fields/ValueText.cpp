// Number and string formatting for printed field values.
#include "ValueText.h"

#include <charconv>
#include <ostream>

namespace vrml::text {

namespace {

template <typename T>
void writeChars(std::ostream& os, T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    os.write(buffer, result.ptr - buffer);
}

}  // namespace

void writeNumber(std::ostream& os, float value) { writeChars(os, value); }
void writeNumber(std::ostream& os, double value) { writeChars(os, value); }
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
