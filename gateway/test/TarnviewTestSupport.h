// Test support: loading tarnview.qlx, building argument lists, catching host errors, reading state.
#pragma once

#include "gateway/TarnviewDiagnostics.h"
#include "qlxhost.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnviewtest {

inline std::string tarnviewPath() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return std::string(dir != nullptr ? dir : "modules") + "/tarnview.qlx";
}

// Owned host arrays for one call.
class Args {
public:
    Args() = default;
    Args(std::initializer_list<const char*> texts) {
        for (const char* t : texts) text(t);
    }
    // Each builder works on a named list (args.text("x")) and on a temporary (Args{"Cmd"}.number(1)),
    // which it hands on by move.
    Args& text(const char* s) & { return array(qaCreateString(s)); }
    Args& number(double value) & { return array(qaCreateDoubleScalar(value)); }
    Args& logical(bool value) & { return array(qaCreateLogicalScalar(value)); }
    Args& cell() & { return array(qaCreateCellMatrix(1, 1)); }
    Args& emptyStruct() & { return array(qaCreateStructMatrix(1, 1, 0, nullptr)); }
    Args& array(qaArray* a) & {
        owned_.emplace_back(a);
        return *this;
    }
    Args&& text(const char* s) && { return std::move(text(s)); }
    Args&& number(double value) && { return std::move(number(value)); }
    Args&& logical(bool value) && { return std::move(logical(value)); }
    Args&& cell() && { return std::move(cell()); }
    Args&& emptyStruct() && { return std::move(emptyStruct()); }
    Args&& array(qaArray* a) && { return std::move(array(a)); }
    std::vector<const qaArray*> view() const {
        std::vector<const qaArray*> v;
        for (const auto& a : owned_) v.push_back(a.get());
        return v;
    }
    std::size_t size() const { return owned_.size(); }

private:
    std::vector<qlx::ArrayPtr> owned_;
};

// What a call raised: identifier and message, or "<none>" when it returned normally.
struct Raised {
    std::string identifier = "<none>";
    std::string message;
};

inline Raised raisedBy(const std::function<void()>& fn) {
    Raised raised;
    try {
        fn();
    } catch (const qlx::HostError& e) {
        raised.identifier = e.identifier();
        raised.message = e.message();
    }
    return raised;
}

// A struct with the given fields; the struct owns the values.
inline qaArray* makeStruct(std::vector<std::pair<std::string, qaArray*>> fields) {
    std::vector<const char*> names;
    for (const auto& f : fields) names.push_back(f.first.c_str());
    qaArray* s = qaCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
    for (const auto& f : fields) qaSetField(s, 0, f.first.c_str(), f.second);
    return s;
}

// tarnview loaded for one test; unloading it runs its exit handler, so every test starts from
// the state of a freshly loaded module.
class TarnviewModule {
public:
    TarnviewModule() : module_(qlx::Module::load(tarnviewPath())) {}

    std::vector<qlx::ArrayPtr> call(int nlhs, const Args& args) {
        const auto view = args.view();
        return module_->call(nlhs, view);
    }
    Raised raised(int nlhs, const Args& args) {
        return raisedBy([&] { call(nlhs, args); });
    }

    // The module-wide state as the module's diagnostic export reports it.
    static TarnviewStateSnapshot snapshot() {
        TarnviewStateSnapshot s{};
        withExport<TarnviewStateSnapshotFunction>(TARNVIEW_STATE_SNAPSHOT_SYMBOL, [&](auto fn) { fn(&s); });
        return s;
    }

    // The command the lookup chooses for name: its full name, "<ambiguous>" or "<none>".
    static std::string chosenCommand(const char* name) {
        std::string chosen = "<not looked up>";
        withExport<TarnviewMatchCommandFunction>(TARNVIEW_MATCH_COMMAND_SYMBOL, [&](auto fn) {
            const char* command = nullptr;
            const int kind = fn(name, &command);
            chosen = kind == 0 ? command : kind == 1 ? "<ambiguous>" : "<none>";
        });
        return chosen;
    }

    // The command names in the order of the module's command table.
    static std::vector<std::string> commandNames() {
        std::vector<std::string> names;
        withExport<TarnviewCommandNameFunction>(TARNVIEW_COMMAND_NAME_SYMBOL, [&](auto fn) {
            for (const char* name = fn(0); name != nullptr; name = fn(names.size())) names.emplace_back(name);
        });
        return names;
    }

    void unload() { module_.reset(); }

private:
    // Runs use with a diagnostic function of the loaded tarnview (found by a second, non-loading
    // open of the same file, which the host's own load keeps in memory).
    template <class Function, class Use>
    static void withExport(const char* symbol, Use&& use) {
        void* handle = dlopen(tarnviewPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) {
            ADD_FAILURE() << "tarnview is not loaded";
            return;
        }
        if (auto fn = reinterpret_cast<Function>(dlsym(handle, symbol)))
            use(fn);
        else
            ADD_FAILURE() << "tarnview exports no " << symbol;
        dlclose(handle);
    }

    std::shared_ptr<qlx::Module> module_;
};

}  // namespace tarnviewtest
