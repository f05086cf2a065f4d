/*
 * Copies an N-dimensional strided block of elements into a dense column-major buffer.
 * copyToColumnMajor first checks whether the strides already describe that layout, and if so does
 * one memcpy. Otherwise it walks the outer dimensions like an odometer and copies each
 * first-dimension run with copyRun. copyRun uses a fixed-size memcpy for element sizes 1, 2, 4 and
 * 8, and a general loop for the rest.
 */
#include "StridedCopy.hpp"

#include <vector>

namespace lumora {

namespace {

template <std::size_t Size>
void copyRun(const char* source, std::ptrdiff_t stride, std::ptrdiff_t count, char* destination) {
    // The source advances by stride, which may be negative or wider than Size; the destination is
    // always packed.
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        std::memcpy(destination, source, Size);
        source += stride;
        destination += Size;
    }
}

void copyRun(const char* source, std::ptrdiff_t stride, std::ptrdiff_t count, std::size_t size, char* destination) {
    switch (size) {
    case 1: copyRun<1>(source, stride, count, destination); return;
    case 2: copyRun<2>(source, stride, count, destination); return;
    case 4: copyRun<4>(source, stride, count, destination); return;
    case 8: copyRun<8>(source, stride, count, destination); return;
    default:
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            std::memcpy(destination, source, size);
            source += stride;
            destination += size;
        }
    }
}

}  // namespace

void copyToColumnMajor(const char* source, std::span<const std::ptrdiff_t> shape,
                       std::span<const std::ptrdiff_t> strides, std::size_t elementSize, char* destination) {
    std::ptrdiff_t total = 1;
    bool contiguous = true;
    std::ptrdiff_t expected = static_cast<std::ptrdiff_t>(elementSize);
    for (std::size_t k = 0; k < shape.size(); ++k) {
        total *= shape[k];
        // Extent-1 dimensions are skipped because their stride is never used. For example, shape
        // (3,4) with 8-byte elements is contiguous only with strides (8, 24).
        if (shape[k] != 1 && strides[k] != expected) contiguous = false;
        expected *= shape[k];
    }
    // Any zero extent makes total zero, so nothing is written.
    if (total == 0) return;
    if (contiguous) {
        std::memcpy(destination, source, static_cast<std::size_t>(total) * elementSize);
        return;
    }
    if (shape.empty()) {
        std::memcpy(destination, source, elementSize);
        return;
    }
    // Odometer over the outer dimensions; the first dimension is one run.
    const std::ptrdiff_t run = shape[0];
    std::vector<std::ptrdiff_t> index(shape.size(), 0);
    const char* base = source;
    // For example, with shape (2,3), each pass copies 2 elements and index[1] steps 0, 1, 2. After
    // the third run it wraps to 0, base is back at source and done reaches 6.
    for (std::ptrdiff_t done = 0; done < total; done += run) {
        copyRun(base, strides[0], run, elementSize, destination);
        destination += static_cast<std::size_t>(run) * elementSize;
        for (std::size_t k = 1; k < shape.size(); ++k) {
            base += strides[k];
            if (++index[k] < shape[k]) break;
            // Rolling over rewinds this dimension's full span and carries into the next dimension.
            base -= strides[k] * shape[k];
            index[k] = 0;
        }
    }
}

}  // namespace lumora
