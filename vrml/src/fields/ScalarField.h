// Host and stream forms shared by the one-number fields SFInt32, SFFloat and SFTime.
#pragma once

#include "HostClass.h"

#include <cstddef>

namespace vrml::host {

// One host element of any numeric class into the field's scalar.
template <typename T>
bool readScalar(int classId, std::size_t rows, std::size_t cols, const void* data, T& out) {
    std::size_t count = 0;
    if (!data || !elementCount(rows, cols, count) || count != 1) return false;
    T value{};
    const bool ok = visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        return toField(*static_cast<const H*>(data), value);
    });
    if (ok) out = value;
    return ok;
}

// The field's scalar as one host element of any numeric class.
template <typename T>
bool writeScalar(T value, int classId, void* dest) {
    if (!dest) return false;
    return visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        *static_cast<H*>(dest) = toHost<H>(value);
        return true;
    });
}

}  // namespace vrml::host
