// PythonBridge.hpp - the objects of the pure-Python package the extension works with, looked up once.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace lumora {

namespace py = pybind11;

// Filled by lumora/__init__.py right after the extension is imported (_bind), emptied by shutdown. The
// references are dropped without touching Python when the interpreter is already gone.
class PythonBridge {
public:
    static PythonBridge& instance();

    void bind(py::module_ errors, py::module_ conversions);
    void clear();
    bool bound() const noexcept { return static_cast<bool>(hostErrorClass_); }

    // lumora.HostError(identifier, message), ready to be raised.
    py::object makeHostError(const std::string& identifier, const std::string& message) const;
    // warnings.warn(lumora.HostWarning(message, identifier)) pointing at the caller's line.
    void warn(const std::string& identifier, const std::string& message) const;
    // (data, indices, indptr, rows, columns) of a lumora.sparse or SciPy sparse value, else None.
    py::object sparseParts(py::handle value) const;
    // A scipy.sparse.csc_matrix when SciPy is there, else a lumora.sparse.
    py::object makeSparse(py::handle data, py::handle indices, py::handle indptr, std::size_t rows,
                          std::size_t columns) const;
    // A NumPy dtype of object fields with these names, for struct arrays.
    py::object structDtype(py::handle names) const;

    ~PythonBridge();

private:
    PythonBridge() = default;
    py::object require(const py::object& o) const;

    py::object hostErrorClass_;
    py::object hostWarningClass_;
    py::object warn_;
    py::object sparseParts_;
    py::object makeSparse_;
    py::object structDtype_;
};

// Decodes host text (UTF-8; bytes that are not UTF-8 are replaced) into a Python str.
py::str decodeHostText(const std::string& text);

}  // namespace lumora
