/*
 * Registers Python callables as host functions that module code calls by name. wrap turns each
 * callable into a closure that converts the inputs with FromHost, calls Python while holding the
 * GIL, and converts the results with ToHost. A Python exception becomes a qlx::HostError and is
 * also noted in the innermost CallScope, so it can serve as the cause of the error or be raised
 * again later. A process-wide set records the names registered here, so they can be listed and
 * removed together.
 */
#include "HostFunctionBridge.hpp"

#include "CallScope.hpp"
#include "FromHost.hpp"
#include "Location.hpp"
#include "ToHost.hpp"
#include "qlxhost.hpp"

#include <set>

namespace lumora {

namespace {

// A function-local static is built on first use, so it exists whenever add or removeAll runs.
std::set<std::string>& registeredNames() {
    static std::set<std::string> names;
    return names;
}

// Gives str(o) as UTF-8; when str raises or the text cannot be encoded, the error is cleared and
// "?" is returned, so building an error message never raises.
std::string text(py::handle o) {
    py::object s = py::reinterpret_steal<py::object>(PyObject_Str(o.ptr()));
    if (!s) {
        PyErr_Clear();
        return "?";
    }
    Py_ssize_t length = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(s.ptr(), &length);
    if (utf8 == nullptr) {
        PyErr_Clear();
        return "?";
    }
    return std::string(utf8, static_cast<std::size_t>(length));
}

// The host error a Python exception becomes when it leaves a host function.
qlx::HostError asHostError(const py::error_already_set& e) {
    // An exception of a type marked __lumora_host_error__ keeps its own identifier and message;
    // any other becomes "Python:<type>", so ValueError("bad") gives Python:ValueError with
    // "ValueError: bad", and empty text leaves just "ValueError".
    py::handle value = e.value();
    if (py::hasattr(value, "identifier") && py::hasattr(value, "message") &&
        py::hasattr(py::type::handle_of(value), "__lumora_host_error__"))
        return qlx::HostError(text(value.attr("identifier")), text(value.attr("message")));
    const std::string kind = py::type::handle_of(value).attr("__name__").cast<std::string>();
    const std::string message = text(value);
    return qlx::HostError("Python:" + kind, message.empty() ? kind : kind + ": " + message);
}

void storeResults(py::handle result, int nout, qaArray* out[], const std::string& name) {
    if (nout <= 0) return;
    const std::string suffix = " of host function '" + name + "'";
    if (nout == 1) {
        // With one output the whole return value is the result, even when it is a tuple.
        out[0] = ToHost::convert(result, Location("Result", 1, suffix)).release();
        return;
    }
    // Several outputs need a list or tuple with at least nout items; any extra items are ignored.
    if (!PyList_Check(result.ptr()) && !PyTuple_Check(result.ptr()))
        throw qlx::HostError("lumora:toofewresults", "Host function '" + name + "' must give a sequence of " +
                                                         std::to_string(nout) + " results.");
    py::sequence values = py::reinterpret_borrow<py::sequence>(result);
    if (values.size() < static_cast<std::size_t>(nout))
        throw qlx::HostError("lumora:toofewresults", "Host function '" + name + "' gave " + std::to_string(values.size()) +
                                                         " results; " + std::to_string(nout) + " were asked for.");
    // Each result is converted into an owning pointer first and handed to out only when every
    // conversion succeeded, so a failure partway frees the finished ones and leaves out unset.
    std::vector<qlx::ArrayPtr> converted;
    for (int i = 0; i < nout; ++i)
        converted.push_back(ToHost::convert(values[static_cast<std::size_t>(i)], Location("Result", static_cast<std::size_t>(i) + 1, suffix)));
    for (int i = 0; i < nout; ++i) out[i] = converted[static_cast<std::size_t>(i)].release();
}

qlx::HostFunction wrap(const std::string& name, py::object fn, bool passNout) {
    auto callable = std::make_shared<py::object>(std::move(fn));
    return [callable, name, passNout](int nout, qaArray* out[], int nin, const qaArray* in[]) {
        // Argument conversion, the call and result conversion all touch Python objects, so the GIL
        // is held throughout.
        py::gil_scoped_acquire gil;
        try {
            py::tuple args(static_cast<std::size_t>(nin > 0 ? nin : 0));
            for (int i = 0; i < nin; ++i) args[static_cast<std::size_t>(i)] = FromHost::convert(in[i]);
            // With passNout set, the number of requested outputs is passed as the keyword argument
            // nout.
            py::object result = passNout ? (*callable)(*args, py::arg("nout") = nout) : (*callable)(*args);
            storeResults(result, nout, out, name);
        } catch (py::error_already_set& e) {
            // The host error is built first, while e still describes the exception, and the
            // exception is then handed to the innermost scope.
            qlx::HostError error = asHostError(e);
            CallScope::noteCallbackFailure(e);
            throw error;
        } catch (const qlx::HostError&) {
            // Errors raised by storeResults, such as too few results, pass through unchanged.
            throw;
        } catch (const std::exception& e) {
            // Any other C++ exception becomes a host error with identifier lumora:hostfunction and
            // its what() text.
            throw qlx::HostError("lumora:hostfunction", std::string("Host function '") + name + "' failed: " + e.what());
        }
    };
}

}  // namespace

void HostFunctionBridge::add(const std::string& name, py::object fn, bool passNout) {
    // Both checks run before registration, so an invalid name or callable leaves the host
    // untouched.
    if (name.empty()) throw py::value_error("A host function needs a name.");
    if (!PyCallable_Check(fn.ptr())) throw py::type_error("A host function must be callable.");
    qlx::registerHostFunction(name, wrap(name, std::move(fn), passNout));
    // The set keeps one entry per name, so registering a name twice still lists it once.
    registeredNames().insert(name);
}

void HostFunctionBridge::remove(const std::string& name) {
    qlx::unregisterHostFunction(name);
    registeredNames().erase(name);
}

std::vector<std::string> HostFunctionBridge::names() {
    return {registeredNames().begin(), registeredNames().end()};
}

void HostFunctionBridge::removeAll() {
    // Only names added through this bridge are unregistered.
    for (const std::string& name : registeredNames()) qlx::unregisterHostFunction(name);
    registeredNames().clear();
}

}  // namespace lumora
