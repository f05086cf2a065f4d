// RegistryTextValue.hpp - a registry value read into a fixed-size text buffer, as C code reads one.
#pragma once

#include "WineRegistry.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace plugprobe {

// The value's text: its bytes up to the first 0 (or all of them when there is none), at most
// bufferSize - 1 characters. Nothing when the query fails (missing, or larger than the buffer).
inline std::optional<std::string> readTextValue(const winereg::WineRegistry& registry,
                                                const winereg::RegistryKeyHandle& key, std::string_view name,
                                                std::size_t bufferSize) {
    if (bufferSize == 0) return std::nullopt;
    auto result = registry.queryValue(key, name, bufferSize);
    if (result.status != winereg::RegStatus::success) return std::nullopt;
    std::string text = std::move(result.data);
    text.resize(std::min(text.find('\0'), bufferSize - 1));
    return text;
}

}  // namespace plugprobe
