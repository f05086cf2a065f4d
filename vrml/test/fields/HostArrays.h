// Host-shaped test inputs: a class identifier, a shape and the data pointer setExtValue receives.
#pragma once

#include "HostClass.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fieldtest {

// One host array as the field interface sees it. Numeric and logical arrays keep their elements
// column-major in bytes; char passes one terminated text; cell passes an array of texts.
struct HostArray {
    int classId = 0;
    std::size_t rows = 0, cols = 0;
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    bool nullData = false;

    const void* data() const {
        if (nullData) return nullptr;
        if (classId == vrml::host::Char) return text.c_str();
        if (classId == vrml::host::Cell) return pointers.empty() ? nullptr : pointers.data();
        return bytes.empty() ? nullptr : bytes.data();
    }
};

inline std::ostream& operator<<(std::ostream& os, const HostArray& a) {
    return os << "class " << a.classId << ' ' << a.rows << 'x' << a.cols;
}

template <typename T>
constexpr int classOf() {
    if constexpr (std::is_same_v<T, double>) return vrml::host::Double;
    else if constexpr (std::is_same_v<T, float>) return vrml::host::Single;
    else if constexpr (std::is_same_v<T, std::int8_t>) return vrml::host::Int8;
    else if constexpr (std::is_same_v<T, std::uint8_t>) return vrml::host::UInt8;
    else if constexpr (std::is_same_v<T, std::int16_t>) return vrml::host::Int16;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return vrml::host::UInt16;
    else if constexpr (std::is_same_v<T, std::int32_t>) return vrml::host::Int32;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return vrml::host::UInt32;
    else if constexpr (std::is_same_v<T, std::int64_t>) return vrml::host::Int64;
    else if constexpr (std::is_same_v<T, std::uint64_t>) return vrml::host::UInt64;
    else if constexpr (std::is_same_v<T, bool>) return vrml::host::Logical;
}

// A rows x cols array of class T whose elements are given column-major.
template <typename T>
HostArray numeric(std::size_t rows, std::size_t cols, std::initializer_list<T> columnMajor) {
    HostArray a;
    a.classId = classOf<T>();
    a.rows = rows;
    a.cols = cols;
    const std::vector<T> values(columnMajor);
    const auto* first = reinterpret_cast<const std::uint8_t*>(values.data());
    a.bytes.assign(first, first + values.size() * sizeof(T));
    return a;
}

inline HostArray logical(std::size_t rows, std::size_t cols, std::initializer_list<bool> columnMajor) {
    HostArray a;
    a.classId = vrml::host::Logical;
    a.rows = rows;
    a.cols = cols;
    for (bool b : columnMajor) a.bytes.push_back(b ? 1 : 0);
    return a;
}

inline HostArray chars(std::string text) {
    HostArray a;
    a.classId = vrml::host::Char;
    a.rows = text.empty() ? 0 : 1;
    a.cols = text.size();
    a.text = std::move(text);
    return a;
}

inline HostArray cell(std::size_t rows, std::size_t cols, std::vector<std::string> texts) {
    HostArray a;
    a.classId = vrml::host::Cell;
    a.rows = rows;
    a.cols = cols;
    a.texts = std::move(texts);
    for (const std::string& t : a.texts) a.pointers.push_back(t.c_str());
    return a;
}

// A cell whose element i is not text (the interface receives a null text there).
inline HostArray cellWithHole(std::size_t rows, std::size_t cols, std::vector<std::string> texts, std::size_t hole) {
    HostArray a = cell(rows, cols, std::move(texts));
    a.pointers[hole] = nullptr;
    return a;
}

}  // namespace fieldtest
