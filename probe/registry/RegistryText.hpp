// RegistryText.hpp - the text forms of Wine's registry files: escaped strings, UTF-8 and UTF-16 conversions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace winereg {

struct EscapedString {
    std::u16string units;   // the UTF-16 code units the text stands for
    std::size_t consumed;   // characters read, the terminator included
};

// Reads an escaped string up to its unescaped terminator ('"' for strings and value names, ']' for
// key names). Escapes: \a \b \e \f \n \r \t \v, \x with 1 to 4 hex digits, \ with 1 to 3 octal
// digits, and \ before any other character for that character. Other bytes are UTF-8 (a byte that
// starts no valid sequence stands for itself, as Latin-1). Nothing when the terminator is missing.
std::optional<EscapedString> readEscapedString(std::string_view text, char terminator);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view units);
// UTF-16LE bytes; an odd last byte is dropped.
std::u16string utf16FromBytes(std::string_view bytes);
std::string bytesFromUtf16(std::u16string_view units);

}  // namespace winereg
