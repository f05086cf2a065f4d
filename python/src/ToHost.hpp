// ToHost.hpp - turns Python values into new host arrays: the argument conversions of the front end.
#pragma once

#include "Location.hpp"
#include "qlxhost.hpp"

#include <pybind11/pybind11.h>

namespace lumora {

namespace py = pybind11;

// float/int -> 1x1 double, bool -> 1x1 logical, complex -> 1x1 complex double, str -> char row (UTF-8),
// bytes -> char row, None -> 0x0 double, list/tuple -> 1xn cell, dict -> 1x1 struct, NumPy arrays and
// scalars keep class and shape (column-major in the host), lumora.sparse/SciPy sparse -> sparse double,
// an object with __lumora_value__() -> what that returns. Anything else raises TypeError naming where.
class ToHost {
public:
    static qlx::ArrayPtr convert(py::handle value, const Location& where);
};

}  // namespace lumora
