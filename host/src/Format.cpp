/*
 * Measures the printf-style output with a copied argument list, then writes it into a string of
 * exactly that length.
 */
#include "Format.hpp"

#include <cstdio>

namespace qlx::detail {

std::string formatText(const char* format, std::va_list args) {
    if (format == nullptr) return {};
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return format;
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace qlx::detail
