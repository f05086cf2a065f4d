// ModuleHandle.hpp - a loaded module as a Python callable: m(*args) and m.call(nlhs, *args).
#pragma once

#include "qlxhost.hpp"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

namespace lumora {

namespace py = pybind11;

class ModuleHandle {
public:
    // Loads the module file at path; a failure raises lumora.HostError "QLX:loadfailed".
    explicit ModuleHandle(const std::string& path);

    // One result, or None when the command gives none. A command that takes no result at all answers a
    // request for one with "...:invalidoutarg" before doing anything; it is then asked again for none.
    py::object callOne(const py::args& args);
    // A tuple of nlhs results (None for a slot the module left empty).
    py::tuple call(int nlhs, const py::args& args);

    // Runs the module's exit handlers and closes it; later calls raise lumora.HostError.
    void unload();
    bool loaded() const noexcept { return static_cast<bool>(module_); }
    const std::string& path() const noexcept { return path_; }
    std::string repr() const;

private:
    // outputsRefused, when given, is set instead of raising when the module refuses the result count.
    std::vector<qlx::ArrayPtr> run(int nlhs, const py::args& args, bool* outputsRefused);
    qlx::Module& module();

    std::string path_;
    std::shared_ptr<qlx::Module> module_;
};

}  // namespace lumora
