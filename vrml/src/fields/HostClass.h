// Host class identifiers and the element conversions between host arrays and field scalars.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace vrml::host {

// The host's class identifiers (the numbers are fixed by the host interface).
enum ClassId : int {
    Cell = 1,
    Logical = 3,
    Char = 4,
    Double = 6,
    Single = 7,
    Int8 = 8,
    UInt8 = 9,
    Int16 = 10,
    UInt16 = 11,
    Int32 = 12,
    UInt32 = 13,
    Int64 = 14,
    UInt64 = 15,
};

inline bool isNumeric(int classId) { return classId >= Double && classId <= UInt64; }

// Calls f(std::type_identity<T>{}) with the element type of a numeric class; false for any
// other class.
template <typename F>
bool visitNumeric(int classId, F&& f) {
    switch (classId) {
    case Double: return f(std::type_identity<double>{});
    case Single: return f(std::type_identity<float>{});
    case Int8: return f(std::type_identity<std::int8_t>{});
    case UInt8: return f(std::type_identity<std::uint8_t>{});
    case Int16: return f(std::type_identity<std::int16_t>{});
    case UInt16: return f(std::type_identity<std::uint16_t>{});
    case Int32: return f(std::type_identity<std::int32_t>{});
    case UInt32: return f(std::type_identity<std::uint32_t>{});
    case Int64: return f(std::type_identity<std::int64_t>{});
    case UInt64: return f(std::type_identity<std::uint64_t>{});
    default: return false;
    }
}

// The half-open range [low, high) of an integer type, exactly, as doubles (powers of two).
template <typename I>
constexpr double integerHighExclusive() {
    return 2.0 * static_cast<double>(std::uint64_t{1} << (std::numeric_limits<I>::digits - 1));
}
template <typename I>
constexpr double integerLow() {
    return std::is_signed_v<I> ? -integerHighExclusive<I>() : 0.0;
}

// Host element -> field scalar. Floating fields take the nearest value of any number. Integer
// fields take only exact integers inside their range: a fraction, NaN or an out-of-range value
// gives false.
template <typename Field, typename Host>
bool toField(Host v, Field& out) {
    if constexpr (std::is_floating_point_v<Field>) {
        out = static_cast<Field>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<Host>) {
        const double d = static_cast<double>(v);
        if (!std::isfinite(d) || std::trunc(d) != d) return false;
        if (d < integerLow<Field>() || d >= integerHighExclusive<Field>()) return false;
        out = static_cast<Field>(d);
        return true;
    } else {
        if (!std::in_range<Field>(v)) return false;
        out = static_cast<Field>(v);
        return true;
    }
}

// Field scalar -> host element. Floating classes take the nearest value; integer classes round to
// the nearest integer (halves away from zero), saturate at their limits and take NaN as 0.
template <typename Host, typename Field>
Host toHost(Field v) {
    if constexpr (std::is_floating_point_v<Host>) {
        return static_cast<Host>(v);
    } else if constexpr (std::is_floating_point_v<Field>) {
        const double d = static_cast<double>(v);
        if (std::isnan(d)) return 0;
        const double r = std::round(d);
        if (r < integerLow<Host>()) return std::numeric_limits<Host>::min();
        if (r >= integerHighExclusive<Host>()) return std::numeric_limits<Host>::max();
        return static_cast<Host>(r);
    } else {
        if (std::cmp_less(v, std::numeric_limits<Host>::min())) return std::numeric_limits<Host>::min();
        if (std::cmp_greater(v, std::numeric_limits<Host>::max())) return std::numeric_limits<Host>::max();
        return static_cast<Host>(v);
    }
}

// rows * cols, false when the product does not fit in size_t.
inline bool elementCount(std::size_t rows, std::size_t cols, std::size_t& count) {
    return !__builtin_mul_overflow(rows, cols, &count);
}

inline bool isVectorShape(std::size_t rows, std::size_t cols) { return rows == 1 || cols == 1; }

}  // namespace vrml::host
