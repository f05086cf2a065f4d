/*
 * Turns the escaped UTF-8 text of registry file strings into UTF-16 code units, and converts
 * between UTF-16 units, UTF-8 text and little-endian byte strings. readEscapedString walks the
 * text once. It sends backslash escapes to decodeEscape, copies ASCII bytes straight through, and
 * passes other bytes through decodeUtf8 and then appendUtf16. utf8FromUtf16 rejoins surrogate
 * pairs before appendUtf8 encodes them. None of the helpers keep state between calls.
 */
#include "RegistryText.hpp"

#include <cstdint>

namespace winereg {

namespace {

// Gives 0 to 15, or -1 for any other character, so callers stop a digit run at the first result
// below 0.
int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool isContinuation(unsigned char c) noexcept {
    return (c & 0xC0) == 0x80;
}

// One UTF-8 sequence at text[i]: its code point and length, or the byte itself as Latin-1.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b0 = byte(0);
    const std::size_t left = text.size() - i;
    // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms; the check on
    // left keeps a sequence cut off at the end of the text from being read past it.
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && isContinuation(byte(1))) {
        return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (byte(1) & 0x3F)), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && isContinuation(byte(1)) && isContinuation(byte(2))) {
        const char32_t c = ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        // Overlong forms (below 0x800) and encoded surrogates fall through to the one-byte case;
        // for example, E2 82 AC gives 0x20AC with length 3.
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && isContinuation(byte(1)) && isContinuation(byte(2)) &&
        isContinuation(byte(3))) {
        const char32_t c = ((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
    }
    // A byte starting no valid sequence stands for itself, so a lone 0xE9 gives U+00E9 with length
    // 1 and the next byte is read on its own.
    return {b0, 1};
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and then 0xDC00 +
        // 0x200 = 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The escape after a backslash at text[i]: its code unit and length.
std::pair<char16_t, std::size_t> decodeEscape(std::string_view text, std::size_t i) noexcept {
    const char c = text[i];
    switch (c) {
        case 'a': return {u'\a', 1};
        case 'b': return {u'\b', 1};
        case 'e': return {u'\x1b', 1};
        case 'f': return {u'\f', 1};
        case 'n': return {u'\n', 1};
        case 'r': return {u'\r', 1};
        case 't': return {u'\t', 1};
        case 'v': return {u'\v', 1};
        default: break;
    }
    if (c == 'x') {
        std::uint32_t value = 0;
        std::size_t k = 1;
        // k counts the 'x' as well as the digits, so "x41" gives 0x41 with length 3; four digits
        // at most keep the value within 0xFFFF.
        for (; k <= 4 && i + k < text.size() && hexDigit(text[i + k]) >= 0; ++k) {
            value = value * 16 + static_cast<std::uint32_t>(hexDigit(text[i + k]));
        }
        // With no hex digit after it, "\x" stands for a plain 'x'.
        if (k == 1) return {u'x', 1};
        return {static_cast<char16_t>(value), k};
    }
    if (c >= '0' && c <= '7') {
        std::uint32_t value = 0;
        std::size_t k = 0;
        // k starts at 0 because c is itself the first octal digit; "101" gives 65 with length 3,
        // and "777" gives 511.
        for (; k < 3 && i + k < text.size() && text[i + k] >= '0' && text[i + k] <= '7'; ++k) {
            value = value * 8 + static_cast<std::uint32_t>(text[i + k] - '0');
        }
        return {static_cast<char16_t>(value), k};
    }
    // Any other escaped character stands for itself, including backslash, '"' and ']'; a byte of
    // 0x80 or more is taken as Latin-1 here and is not decoded as UTF-8.
    return {static_cast<char16_t>(static_cast<unsigned char>(c)), 1};
}

}  // namespace

std::optional<EscapedString> readEscapedString(std::string_view text, char terminator) {
    EscapedString result{{}, 0};
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == terminator) {
            // consumed counts the terminator, so the caller resumes just after it.
            result.consumed = i + 1;
            return result;
        }
        if (c == '\\') {
            // A backslash as the last character has nothing to escape, so the string cannot end
            // properly.
            if (i + 1 >= text.size()) return std::nullopt;
            const auto [unit, length] = decodeEscape(text, i + 1);
            result.units.push_back(unit);
            i += 1 + length;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            result.units.push_back(static_cast<char16_t>(c));
            ++i;
        } else {
            const auto [codePoint, length] = decodeUtf8(text, i);
            appendUtf16(result.units, codePoint);
            i += length;
        }
    }
    return std::nullopt;
}

std::string utf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // Only a high surrogate directly followed by a low one is joined; a surrogate on its own
        // falls to the next branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::u16string utf16FromBytes(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // The test i + 1 < size drops an odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first, as UTF-16LE stores it.
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return units;
}

std::string bytesFromUtf16(std::u16string_view units) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

}  // namespace winereg
