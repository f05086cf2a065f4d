// FromHost.hpp - turns host arrays into Python values: the result conversions of the front end.
#pragma once

#include "qlx.h"

#include <pybind11/pybind11.h>

namespace lumora {

namespace py = pybind11;

// 1x1 numeric/logical -> Python scalar; a char row (or 0x0 char) -> str; other char arrays -> NumPy
// 'U1' arrays (one byte per element); 1xn/nx1/empty 2-D cells -> list; other 2-D cells -> list of rows;
// N-D cells -> NumPy object arrays; 1x1 struct -> dict; other structs -> NumPy structured arrays of
// object fields; sparse -> scipy.sparse.csc_matrix or lumora.sparse; other arrays -> NumPy arrays of
// the host's class and shape. A missing array (an empty cell element) reads as a 0x0 double.
class FromHost {
public:
    static py::object convert(const qaArray* a);
};

}  // namespace lumora
