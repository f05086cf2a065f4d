// RegistryName.hpp - how registry key and value names compare: without regard to case, in the order Wine keeps them.
#pragma once

#include <algorithm>
#include <string_view>

namespace winereg {

// Names are UTF-8. ASCII letters compare as their upper case (Wine orders subkeys by their
// upper-cased names, shorter first on a common prefix); other characters compare as they are.
struct RegistryNameLess {
    using is_transparent = void;

    static char fold(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
        });
    }
};

inline bool sameRegistryName(std::string_view a, std::string_view b) noexcept {
    return !RegistryNameLess{}(a, b) && !RegistryNameLess{}(b, a);
}

}  // namespace winereg
