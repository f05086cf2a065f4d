// Read access to arrays: data pointers, shapes, classes and the qaIs... tests. Every query answers
// "nothing" (0, NULL, false) for a null array or an array of the wrong class.
#include "Array.hpp"
#include "qlx.h"

#include <algorithm>
#include <cstring>

namespace {

// Full means dense element storage: not sparse, not cell and not struct.
bool isFull(const qaArray* a) {
    return a != nullptr && !a->sparse && a->classId != qaCELL_CLASS && a->classId != qaSTRUCT_CLASS;
}

// The range test depends on the integer classes being numbered one after another from qaINT8_CLASS
// to qaUINT64_CLASS.
bool isNumericClass(qaClassID c) {
    return c == qaDOUBLE_CLASS || c == qaSINGLE_CLASS || (c >= qaINT8_CLASS && c <= qaUINT64_CLASS);
}

template <class T>
double first(const qaArray* a) {
    // memcpy reads the first element without any alignment or aliasing assumption about the byte
    // buffer.
    T value;
    std::memcpy(&value, a->real.data(), sizeof value);
    return static_cast<double>(value);
}

// The (1,1) entry of a sparse array, trusting none of its index data.
double sparseFirst(const qaArray* a) {
    // jc[0] and jc[1] bound the entries of column one, and only an entry whose row index is 0 is
    // the (1,1) value. Example: jc {0, 2, ...} with ir {0, 4} returns real[0]. With ir {3, ...}
    // the result is 0, an implicit zero.
    if (a->jc.size() < 2) return 0;
    const qaIndex begin = a->jc[0];
    const qaIndex end = a->jc[1];
    if (begin >= end || begin >= a->nzmax || begin >= a->ir.size() || a->ir[begin] != 0) return 0;
    return static_cast<const double*>(a->real.data())[begin];
}

}  // namespace

extern "C" {

// Hands out a writable pointer from a const array; any class other than double gets nullptr.
QLX_API double* qaGetPr(const qaArray* a) {
    if (a == nullptr || a->classId != qaDOUBLE_CLASS) return nullptr;
    return const_cast<double*>(static_cast<const double*>(a->real.data()));
}

QLX_API double* qaGetPi(const qaArray* a) {
    if (a == nullptr || a->classId != qaDOUBLE_CLASS || !a->complex) return nullptr;
    return const_cast<double*>(static_cast<const double*>(a->imag.data()));
}

// Any array with an allocated real buffer qualifies, whatever its class, sparse values included.
QLX_API void* qaGetData(const qaArray* a) {
    if (a == nullptr || !a->real.allocated()) return nullptr;
    return const_cast<void*>(a->real.data());
}

QLX_API qaLogical* qaGetLogicals(const qaArray* a) {
    if (a == nullptr || a->classId != qaLOGICAL_CLASS) return nullptr;
    return const_cast<qaLogical*>(static_cast<const qaLogical*>(a->real.data()));
}

// Logical gives exactly 0 or 1, and the other classes widen to double, so int64 values beyond 2^53
// are rounded. Empty, cell and struct arrays give 0.
QLX_API double qaGetScalar(const qaArray* a) {
    if (a == nullptr || a->count == 0) return 0;
    if (a->sparse) return sparseFirst(a);
    if (!isFull(a)) return 0;
    switch (a->classId) {
        case qaLOGICAL_CLASS: return first<unsigned char>(a) != 0 ? 1.0 : 0.0;
        case qaCHAR_CLASS: return first<unsigned char>(a);
        case qaDOUBLE_CLASS: return first<double>(a);
        case qaSINGLE_CLASS: return first<float>(a);
        case qaINT8_CLASS: return first<std::int8_t>(a);
        case qaUINT8_CLASS: return first<std::uint8_t>(a);
        case qaINT16_CLASS: return first<std::int16_t>(a);
        case qaUINT16_CLASS: return first<std::uint16_t>(a);
        case qaINT32_CLASS: return first<std::int32_t>(a);
        case qaUINT32_CLASS: return first<std::uint32_t>(a);
        case qaINT64_CLASS: return first<std::int64_t>(a);
        case qaUINT64_CLASS: return first<std::uint64_t>(a);
        default: return 0;
    }
}

QLX_API qaSize qaGetM(const qaArray* a) {
    // dims always has at least two entries after makeShell, so dims[0] exists.
    return a == nullptr ? 0 : a->dims[0];
}

// The product of every dimension after the first: 2 x 3 x 4 gives 12. makeShell already checked
// this product for overflow.
QLX_API qaSize qaGetN(const qaArray* a) {
    if (a == nullptr) return 0;
    qaSize n = 1;
    for (std::size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
    return n;
}

QLX_API qaSize qaGetNumberOfElements(const qaArray* a) {
    return a == nullptr ? 0 : a->count;
}

QLX_API const qaSize* qaGetDimensions(const qaArray* a) {
    return a == nullptr ? nullptr : a->dims.data();
}

QLX_API qaSize qaGetNumberOfDimensions(const qaArray* a) {
    return a == nullptr ? 0 : a->dims.size();
}

QLX_API qaClassID qaGetClassID(const qaArray* a) {
    return a == nullptr ? qaUNKNOWN_CLASS : a->classId;
}

// Returns 0 only when the whole text fit. With size 4 and "hello" the buffer gets "hel" and the
// result is 1. Any buffer that was given ends up terminated.
QLX_API int qaGetString(const qaArray* a, char* buffer, qaSize size) {
    if (buffer == nullptr || size == 0) return 1;
    if (!qaIsChar(a)) {
        buffer[0] = '\0';
        return 1;
    }
    const qaSize copied = std::min(a->count, size - 1);
    std::memcpy(buffer, a->real.data(), copied);
    buffer[copied] = '\0';
    return copied < a->count ? 1 : 0;
}

QLX_API char* qaArrayToString(const qaArray* a) {
    if (!qaIsChar(a)) return nullptr;
    // A block like any other: a module that forgets qaFree loses it at the end of its call.
    auto* text = static_cast<char*>(qaCalloc(a->count + 1, 1));
    if (text != nullptr) std::memcpy(text, a->real.data(), a->count);
    return text;
}

QLX_API qaIndex* qaGetIr(const qaArray* a) {
    if (a == nullptr || !a->sparse) return nullptr;
    return const_cast<qaIndex*>(a->ir.data());
}

// jc has n + 1 entries, and column j's entries lie in [jc[j], jc[j+1]).
QLX_API qaIndex* qaGetJc(const qaArray* a) {
    if (a == nullptr || !a->sparse) return nullptr;
    return const_cast<qaIndex*>(a->jc.data());
}

QLX_API qaSize qaGetNzmax(const qaArray* a) {
    return a == nullptr || !a->sparse ? 0 : a->nzmax;
}

QLX_API bool qaIsChar(const qaArray* a) { return a != nullptr && a->classId == qaCHAR_CLASS; }
QLX_API bool qaIsDouble(const qaArray* a) { return a != nullptr && a->classId == qaDOUBLE_CLASS; }
QLX_API bool qaIsNumeric(const qaArray* a) { return a != nullptr && isNumericClass(a->classId); }
QLX_API bool qaIsLogical(const qaArray* a) { return a != nullptr && a->classId == qaLOGICAL_CLASS; }
QLX_API bool qaIsCell(const qaArray* a) { return a != nullptr && a->classId == qaCELL_CLASS; }
QLX_API bool qaIsStruct(const qaArray* a) { return a != nullptr && a->classId == qaSTRUCT_CLASS; }
// A null array is not empty; it gives false here like every other test.
QLX_API bool qaIsEmpty(const qaArray* a) { return a != nullptr && a->count == 0; }
QLX_API bool qaIsSparse(const qaArray* a) { return a != nullptr && a->sparse; }
QLX_API bool qaIsComplex(const qaArray* a) { return a != nullptr && a->complex; }

QLX_API bool qaIsLogicalScalarTrue(const qaArray* a) {
    // Read as a byte: whatever a writer left in the element, any non-zero byte means true.
    return qaIsLogical(a) && a->count == 1 && *static_cast<const unsigned char*>(a->real.data()) != 0;
}

}  // extern "C"
