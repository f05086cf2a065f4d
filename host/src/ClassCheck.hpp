// Reading class and complexity arguments that C callers may give as any integer.
#pragma once

#include "qlx.h"

#include <cstring>

namespace qlx::detail {

// C lets a caller pass any int where an enum is declared; C++ must not even load such a value as
// the enum. The bytes are read as an int and only known values come back.
inline qaClassID knownClass(const qaClassID& given) noexcept {
    int raw = 0;
    std::memcpy(&raw, &given, sizeof raw);
    return raw >= qaUNKNOWN_CLASS && raw <= qaUINT64_CLASS ? static_cast<qaClassID>(raw) : qaUNKNOWN_CLASS;
}

inline bool isComplex(const qaComplexity& given) noexcept {
    int raw = 0;
    std::memcpy(&raw, &given, sizeof raw);
    return raw != qaREAL;
}

}  // namespace qlx::detail
