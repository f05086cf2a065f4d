/*
 * Holds one process-wide set of Python objects from the lumora package. bind looks them up once
 * and clear drops them. Each accessor goes through require, which raises RuntimeError while a slot
 * is empty, that is, before _bind or after shutdown. Host text given to Python is decoded as UTF-8
 * with replacement.
 */
#include "PythonBridge.hpp"

namespace lumora {

PythonBridge& PythonBridge::instance() {
    // A function-local static, built on first use and destroyed at process exit, which is why the
    // destructor checks the interpreter.
    static PythonBridge bridge;
    return bridge;
}

PythonBridge::~PythonBridge() {
    // At process exit after the interpreter is gone a decref would touch freed memory: let go instead.
    if (!Py_IsInitialized()) {
        // release() forgets each reference without a decref. While the interpreter is still up,
        // the members' own destructors decref normally.
        for (py::object* o : {&hostErrorClass_, &hostWarningClass_, &warn_, &sparseParts_, &makeSparse_, &structDtype_})
            o->release();
    }
}

void PythonBridge::bind(py::module_ errors, py::module_ conversions) {
    // bound() checks only this slot, the first one filled.
    hostErrorClass_ = errors.attr("HostError");
    hostWarningClass_ = errors.attr("HostWarning");
    warn_ = py::module_::import("warnings").attr("warn");
    sparseParts_ = conversions.attr("csc_parts");
    makeSparse_ = conversions.attr("make_sparse");
    structDtype_ = conversions.attr("struct_dtype");
}

void PythonBridge::clear() {
    for (py::object* o : {&hostErrorClass_, &hostWarningClass_, &warn_, &sparseParts_, &makeSparse_, &structDtype_})
        *o = py::object();
}

py::object PythonBridge::require(const py::object& o) const {
    if (!o) throw std::runtime_error("lumora is shut down or was not imported as a package.");
    return o;
}

py::object PythonBridge::makeHostError(const std::string& identifier, const std::string& message) const {
    return require(hostErrorClass_)(decodeHostText(identifier), decodeHostText(message));
}

void PythonBridge::warn(const std::string& identifier, const std::string& message) const {
    // HostWarning takes (message, identifier), the reverse of HostError's (identifier, message).
    py::object warning = require(hostWarningClass_)(decodeHostText(message), decodeHostText(identifier));
    require(warn_)(warning, py::arg("stacklevel") = 1);
}

py::object PythonBridge::sparseParts(py::handle value) const {
    return require(sparseParts_)(value);
}

py::object PythonBridge::makeSparse(py::handle data, py::handle indices, py::handle indptr, std::size_t rows,
                                    std::size_t columns) const {
    // The shape is passed as one (rows, columns) tuple.
    return require(makeSparse_)(data, indices, indptr, py::make_tuple(rows, columns));
}

py::object PythonBridge::structDtype(py::handle names) const {
    return require(structDtype_)(names);
}

py::str decodeHostText(const std::string& text) {
    // "replace" turns each invalid byte sequence into U+FFFD instead of failing. A null return
    // leaves a Python error set, which error_already_set carries.
    PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

}  // namespace lumora
