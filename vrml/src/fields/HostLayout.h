// Copies between host arrays (column-major, one row per field value) and packed field scalars.
#pragma once

#include "HostClass.h"

#include <cstddef>

namespace vrml::host {

// count host elements of a numeric class, in order, into field scalars; false when the class is
// not numeric or an element does not fit the field's scalar type (out keeps partial values).
template <typename T>
bool readFlat(int classId, const void* data, std::size_t count, T* out) {
    return visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        const H* src = static_cast<const H*>(data);
        for (std::size_t i = 0; i < count; ++i)
            if (!toField(src[i], out[i])) return false;
        return true;
    });
}

// An n x Width host matrix (column-major) into n packed values of Width scalars each.
template <typename T, int Width>
bool readRows(int classId, const void* data, std::size_t n, T* out) {
    return visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        const H* src = static_cast<const H*>(data);
        for (std::size_t i = 0; i < n; ++i, out += Width)
            for (int j = 0; j < Width; ++j)
                if (!toField(src[j * n + i], out[j])) return false;
        return true;
    });
}

// count field scalars, in order, as host elements of a numeric class.
template <typename T>
bool writeFlat(const T* in, std::size_t count, int classId, void* dest) {
    return visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        H* out = static_cast<H*>(dest);
        for (std::size_t i = 0; i < count; ++i) out[i] = toHost<H>(in[i]);
        return true;
    });
}

// n packed values of Width scalars each as an n x Width host matrix (column-major). The source is
// read in order and each column is written in order, which keeps a point list's copy streaming.
template <typename T, int Width>
bool writeRows(const T* in, std::size_t n, int classId, void* dest) {
    return visitNumeric(classId, [&](auto tag) {
        using H = typename decltype(tag)::type;
        H* out = static_cast<H*>(dest);
        for (std::size_t i = 0; i < n; ++i, in += Width)
            for (int j = 0; j < Width; ++j) out[j * n + i] = toHost<H>(in[j]);
        return true;
    });
}

}  // namespace vrml::host
