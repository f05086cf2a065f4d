/*
 * Runs a Python callable once on the GLib main context after a delay. callLater wraps it in a heap
 * Pending, fire calls it and removes the source, and release deletes the Pending under the GIL
 * when GLib drops the source.
 */
#include "Timers.hpp"

#include "HostThread.hpp"

#include <glib.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace py = pybind11;

namespace lumora {
namespace {

struct Pending {
    py::function fn;
};

gboolean fire(gpointer data) {
    py::gil_scoped_acquire gil;
    auto* pending = static_cast<Pending*>(data);
    try {
        pending->fn();
    } catch (py::error_already_set& error) {
        error.restore();
        // No Python caller waits on a timer, so errors are printed rather than propagated.
        PyErr_Print();
    }
    return G_SOURCE_REMOVE;
}

void release(gpointer data) {
    py::gil_scoped_acquire gil;
    delete static_cast<Pending*>(data);
}

}  // namespace

void Timers::callLater(double seconds, py::function fn) {
    HostThread::require("call_later");
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e6)
        throw std::invalid_argument("call_later: seconds must be between 0 and 1e6");
    auto pending = std::make_unique<Pending>(Pending{std::move(fn)});
    // Seconds are rounded to whole milliseconds; for example, 0.0004 gives 0.
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::lround(seconds * 1000.0)), fire, pending.release(),
                       release);
}

}  // namespace lumora
