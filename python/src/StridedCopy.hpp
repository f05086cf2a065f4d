// StridedCopy.hpp - copies a strided N-dimensional block of elements into column-major order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace lumora {

// shape and strides (bytes) list the dimensions first-fastest, as the host stores them.
void copyToColumnMajor(const char* source, std::span<const std::ptrdiff_t> shape,
                       std::span<const std::ptrdiff_t> strides, std::size_t elementSize, char* destination);

}  // namespace lumora
