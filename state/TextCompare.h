// Case-insensitive comparisons of ASCII names, the way command and property names are matched.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarnview {

constexpr char lowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Whether name begins with prefix, without regard to case.
constexpr bool startsWithIgnoringCase(std::string_view name, std::string_view prefix) noexcept {
    return prefix.size() <= name.size() && equalsIgnoringCase(name.substr(0, prefix.size()), prefix);
}

}  // namespace tarnview
