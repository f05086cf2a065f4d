/*
 * Wraps a loaded qlx::Module for Python. Each call converts the Python arguments to host arrays
 * and runs the module inside a CallScope, which turns host errors, deferred Python errors and
 * interrupts into Python exceptions. The results are then converted back. callOne asks for one
 * result; when the module refuses it as too many outputs, it retries with none and remembers the
 * command name. Once unload empties module_, later calls raise lumora:unloaded.
 */
#include "ModuleHandle.hpp"

#include "CallInterrupts.hpp"
#include "CallScope.hpp"
#include "FromHost.hpp"
#include "HostThread.hpp"
#include "Location.hpp"
#include "ToHost.hpp"

#include <array>

namespace lumora {

namespace {

// Matches any identifier ending in ":invalidoutarg", such as "x:invalidoutarg". An identifier
// shorter than the suffix never matches.
bool isTooManyOutputs(const qlx::HostError& e) {
    const std::string& id = e.identifier();
    static const std::string suffix = ":invalidoutarg";
    return id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The command name a call starts with: the UTF-8 text of a str first argument (kept by the str
// itself, so asking costs no copy), else empty (nothing is remembered for such a call).
std::string_view commandName(py::handle first) {
    // Only a str first argument can name a command. Any other type gives empty, and callOne then
    // bypasses the remembered-names set.
    if (!PyUnicode_Check(first.ptr())) return {};
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(first.ptr(), &size);
    if (text == nullptr) {
        PyErr_Clear();  // a str with lone surrogates: ToHost converts it (and says what is wrong) later
        return {};
    }
    // The view points into the str's cached UTF-8, which stays valid while args holds the str for
    // the whole callOne.
    return {text, static_cast<std::size_t>(size)};
}

}  // namespace

ModuleHandle::ModuleHandle(const std::string& path) : path_(path) {
    HostThread::require("Loading a module");
    // The scope covers the load so its output and errors are routed. finish() is reached only on
    // success, because raiseHostError leaves by throwing.
    CallScope scope;
    try {
        module_ = qlx::Module::load(path);
    } catch (const qlx::HostError& e) {
        scope.raiseHostError(e);
    }
    scope.finish();
}

// callOne and call run this before converting any argument, so an unloaded handle fails with no
// conversion work done.
qlx::Module& ModuleHandle::module() {
    if (!module_) {
        CallScope scope;
        scope.raiseHostError(qlx::HostError("lumora:unloaded", "The module " + path_ + " has been unloaded."));
    }
    return *module_;
}

// owned keeps each host array alive, and pointers holds the raw ones in the same order for the
// module. The first failed conversion throws and drops the arrays already made.
ModuleHandle::Arguments ModuleHandle::convertArguments(const py::args& args) {
    const std::size_t count = args.size();
    Arguments arguments;
    arguments.owned.reserve(count);
    arguments.pointers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        arguments.owned.push_back(ToHost::convert(args[i], Location("Argument", i + 1)));
        arguments.pointers.push_back(arguments.owned.back().get());
    }
    return arguments;
}

std::vector<qlx::ArrayPtr> ModuleHandle::run(int nlhs, const Arguments& arguments, bool* outputsRefused) {
    qlx::Module& target = module();
    CallScope scope;
    CallInterrupts interrupts;
    std::vector<qlx::ArrayPtr> results;
    try {
        results = target.call(nlhs, arguments.pointers);
    } catch (const qlx::HostError& e) {
        // Pending interrupts are raised before the host error is looked at, so they take
        // precedence over it.
        interrupts.raisePending();
        // The refusal is handed back only when the caller asked for it and no interrupt is
        // pending. Otherwise it becomes a normal lumora.HostError.
        if (outputsRefused != nullptr && isTooManyOutputs(e) && !scope.interruptPending()) {
            *outputsRefused = true;
            return results;
        }
        scope.raiseHostError(e);
    }
    interrupts.raisePending();
    scope.finish();
    return results;
}

py::object ModuleHandle::callOne(const py::args& args) {
    HostThread::require("Calling a module");
    module();
    std::string_view name;
    if (args.size() != 0) name = commandName(args[0]);
    const Arguments arguments = convertArguments(args);
    std::vector<qlx::ArrayPtr> results;
    // A command already known to give no result is asked for zero results at once, with no retry.
    if (!name.empty() && givesNoResult_.find(name) != givesNoResult_.end()) {
        results = run(0, arguments, nullptr);
    } else {
        bool refused = false;
        // For example, with m("disp", x), run(1) is refused, "disp" is remembered and run(0)
        // follows. The next m("disp", y) then takes the branch above.
        results = run(1, arguments, &refused);
        // The refusal comes from the argument check, before the command did anything: ask for no result.
        if (refused) {
            // Once the set is full, new names are not added; those commands still work but pay the
            // retry on every call.
            if (!name.empty() && givesNoResult_.size() < kMaxRememberedNames) givesNoResult_.emplace(name);
            results = run(0, arguments, nullptr);
        }
    }
    // A zero-result run, or an empty first slot, gives None.
    if (results.empty() || !results[0]) return py::none();
    return FromHost::convert(results[0].get());
}

py::tuple ModuleHandle::call(int nlhs, const py::args& args) {
    // A negative nlhs is rejected before the thread check and before the module is touched.
    if (nlhs < 0) throw py::value_error("nlhs must be 0 or more (negative counts are the block-diagram engine's).");
    HostThread::require("Calling a module");
    module();
    std::vector<qlx::ArrayPtr> results = run(nlhs, convertArguments(args), nullptr);
    // The tuple always has nlhs entries, and slots the module did not fill are None. nlhs 0 gives
    // ().
    py::tuple out(static_cast<std::size_t>(nlhs));
    for (int i = 0; i < nlhs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out[k] = k < results.size() && results[k] ? FromHost::convert(results[k].get()) : py::none();
    }
    return out;
}

void ModuleHandle::unload() {
    HostThread::require("Unloading a module");
    // Unloading an already unloaded handle does nothing.
    if (!module_) return;
    CallScope scope;
    // Exit handlers run in the destructor and may print, warn or call host functions.
    module_.reset();
    scope.finish();
}

// After unload this reads, for example, "<lumora module /x/m.so (unloaded)>".
std::string ModuleHandle::repr() const {
    return std::string("<lumora module ") + path_ + (module_ ? "" : " (unloaded)") + ">";
}

}  // namespace lumora
