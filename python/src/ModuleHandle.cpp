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

bool isTooManyOutputs(const qlx::HostError& e) {
    const std::string& id = e.identifier();
    static const std::string suffix = ":invalidoutarg";
    return id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ModuleHandle::ModuleHandle(const std::string& path) : path_(path) {
    HostThread::require("Loading a module");
    CallScope scope;
    try {
        module_ = qlx::Module::load(path);
    } catch (const qlx::HostError& e) {
        scope.raiseHostError(e);
    }
    scope.finish();
}

qlx::Module& ModuleHandle::module() {
    if (!module_) {
        CallScope scope;
        scope.raiseHostError(qlx::HostError("lumora:unloaded", "The module " + path_ + " has been unloaded."));
    }
    return *module_;
}

std::vector<qlx::ArrayPtr> ModuleHandle::run(int nlhs, const py::args& args, bool* outputsRefused) {
    HostThread::require("Calling a module");
    qlx::Module& target = module();
    const std::size_t count = args.size();
    std::vector<qlx::ArrayPtr> owned;
    owned.reserve(count);
    std::vector<const qaArray*> arguments;
    arguments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        owned.push_back(ToHost::convert(args[i], Location("Argument", i + 1)));
        arguments.push_back(owned.back().get());
    }
    CallScope scope;
    CallInterrupts interrupts;
    std::vector<qlx::ArrayPtr> results;
    try {
        results = target.call(nlhs, arguments);
    } catch (const qlx::HostError& e) {
        interrupts.raisePending();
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
    bool refused = false;
    std::vector<qlx::ArrayPtr> results = run(1, args, &refused);
    // The refusal comes from the argument check, before the command did anything: ask for no result.
    if (refused) results = run(0, args, nullptr);
    if (results.empty() || !results[0]) return py::none();
    return FromHost::convert(results[0].get());
}

py::tuple ModuleHandle::call(int nlhs, const py::args& args) {
    if (nlhs < 0) throw py::value_error("nlhs must be 0 or more (negative counts are the block-diagram engine's).");
    std::vector<qlx::ArrayPtr> results = run(nlhs, args, nullptr);
    py::tuple out(static_cast<std::size_t>(nlhs));
    for (int i = 0; i < nlhs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out[k] = k < results.size() && results[k] ? FromHost::convert(results[k].get()) : py::none();
    }
    return out;
}

void ModuleHandle::unload() {
    HostThread::require("Unloading a module");
    if (!module_) return;
    CallScope scope;
    // Exit handlers run in the destructor and may print, warn or call host functions.
    module_.reset();
    scope.finish();
}

std::string ModuleHandle::repr() const {
    return std::string("<lumora module ") + path_ + (module_ ? "" : " (unloaded)") + ">";
}

}  // namespace lumora
