// ModuleHandle.hpp - a loaded module as a Python callable: m(*args) and m.call(nlhs, *args).
#pragma once

#include "qlxhost.hpp"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lumora {

namespace py = pybind11;

class ModuleHandle {
public:
    // Loads the module file at path; a failure raises lumora.HostError "QLX:loadfailed".
    explicit ModuleHandle(const std::string& path);

    // One result, or None when the command gives none. A command that takes no result at all answers a
    // request for one with "...:invalidoutarg" before doing anything; it is then asked again for none,
    // and its name is remembered so that later calls ask for none straight away.
    py::object callOne(const py::args& args);
    // A tuple of nlhs results (None for a slot the module left empty).
    py::tuple call(int nlhs, const py::args& args);

    // Runs the module's exit handlers and closes it; later calls raise lumora.HostError.
    void unload();
    bool loaded() const noexcept { return static_cast<bool>(module_); }
    // The loaded module itself, for the block engine; raises lumora.HostError when unloaded.
    std::shared_ptr<qlx::Module> shared() {
        module();
        return module_;
    }
    const std::string& path() const noexcept { return path_; }
    std::string repr() const;

private:
    // The arguments in the host; the pointers are what the module gets.
    struct Arguments {
        std::vector<qlx::ArrayPtr> owned;
        std::vector<const qaArray*> pointers;
    };
    static Arguments convertArguments(const py::args& args);
    // outputsRefused, when given, is set instead of raising when the module refuses the result count.
    std::vector<qlx::ArrayPtr> run(int nlhs, const Arguments& arguments, bool* outputsRefused);
    qlx::Module& module();

    // Hashes std::string and std::string_view alike, so a lookup needs no copy of the name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    // Command names (the first argument, exactly as written) that refused a result. Whether a command
    // gives a result is part of the command, so one refusal holds for every later call; the set is
    // bounded so a script that makes up names cannot grow it without end.
    static constexpr std::size_t kMaxRememberedNames = 1024;
    std::unordered_set<std::string, NameHash, std::equal_to<>> givesNoResult_;

    std::string path_;
    std::shared_ptr<qlx::Module> module_;
};

}  // namespace lumora
