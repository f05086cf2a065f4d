// Stream forms of the scalar types that field values are made of.
#pragma once

#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace vrml::serial {

inline void put(StreamWriter& out, float v) { out.WriteFloat(v); }
inline void put(StreamWriter& out, double v) { out.WriteDouble(v); }
inline void put(StreamWriter& out, std::int32_t v) { out.WriteInt32(v); }

template <typename T>
T get(StreamReader& in) {
    if constexpr (std::is_same_v<T, float>) return in.ReadFloat();
    else if constexpr (std::is_same_v<T, double>) return in.ReadDouble();
    else return in.ReadInt32();
}

// Exact equality: the same bits, so a NaN equals itself and 0 differs from -0, as their texts do.
inline bool sameValue(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
inline bool sameValue(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
inline bool sameValue(std::int32_t a, std::int32_t b) { return a == b; }

}  // namespace vrml::serial
