// Timers.hpp - one-shot Python callbacks on the default GLib main context (lumora.call_later).
#pragma once

#include <pybind11/pybind11.h>

namespace lumora {

class Timers {
public:
    // Calls fn() once, on the host thread, while the host pumps events at least `seconds` from now.
    // An exception of fn is printed to sys.stderr: there is no caller to give it to.
    static void callLater(double seconds, pybind11::function fn);
};

}  // namespace lumora
