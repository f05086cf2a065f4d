// RegistryValue.hpp - one registry value as Windows holds it: a type code and raw bytes (strings in UTF-16LE).
#pragma once

#include <cstdint>
#include <string>

namespace winereg {

// The Windows value type codes.
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

struct RegistryValue {
    std::uint32_t type = REG_NONE;
    std::string bytes;  // string types: UTF-16LE code units, normally with their terminating 0

    bool isString() const noexcept { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }
};

}  // namespace winereg
