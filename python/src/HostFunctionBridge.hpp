// HostFunctionBridge.hpp - Python callables registered as host functions that modules call by name.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace lumora {

namespace py = pybind11;

class HostFunctionBridge {
public:
    // fn gets the arguments converted to Python values (and nout=<results asked for> when passNout).
    // Its return value gives the results: one value for one result, a sequence for several; None is an
    // empty array. A Python exception becomes the host error the module sees (a lumora.HostError keeps
    // its identifier; others get "Python:<ExceptionName>").
    static void add(const std::string& name, py::object fn, bool passNout);
    static void remove(const std::string& name);
    static std::vector<std::string> names();
    static void removeAll();
};

}  // namespace lumora
