// Builds unregistered arrays of every class and shape, zero-filled; the C API registers them.
#pragma once

#include "Array.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qlx::detail {

// Numeric, logical or char array. Raises "QLX:wrongclass" for any other class (and for a complex
// array of a class other than double), "QLX:outofmemory" when the size cannot be had.
std::unique_ptr<qaArray> makeFullArray(std::span<const qaSize> dims, qaClassID classId, bool complex);
// Real or complex sparse double m x n with room for nzmax nonzeros; no entries yet.
std::unique_ptr<qaArray> makeSparseArray(qaSize m, qaSize n, qaSize nzmax, bool complex);
std::unique_ptr<qaArray> makeCellArray(std::span<const qaSize> dims);
// Raises "QLX:invalidfieldname" for an empty or repeated name.
std::unique_ptr<qaArray> makeStructArray(std::span<const qaSize> dims, std::vector<std::string> fieldNames);

// An m x n pair as a dimension list.
inline std::vector<qaSize> matrixDims(qaSize m, qaSize n) { return {m, n}; }

}  // namespace qlx::detail
