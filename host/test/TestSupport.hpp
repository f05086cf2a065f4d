// Helpers shared by the host runtime tests: module paths, argument lists and error matching.
#pragma once

#include "qlxhost.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qlxtest {

// The test modules are built next to every other module; the test runner names that folder.
inline std::string modulePath(const std::string& name) {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return std::string(dir != nullptr ? dir : "modules") + "/hosttest_" + name + ".qlx";
}

inline std::shared_ptr<qlx::Module> loadProbe() {
    return qlx::Module::load(modulePath("probe"));
}

// Owned arguments for a module call; the first is usually the probe command.
class Args {
public:
    Args& text(const char* s) {
        owned_.emplace_back(qaCreateString(s));
        return *this;
    }
    Args& number(double value) {
        owned_.emplace_back(qaCreateDoubleScalar(value));
        return *this;
    }
    Args& array(qaArray* a) {
        owned_.emplace_back(a);
        return *this;
    }
    std::vector<const qaArray*> view() const {
        std::vector<const qaArray*> v;
        for (const auto& a : owned_) v.push_back(a.get());
        return v;
    }

private:
    std::vector<qlx::ArrayPtr> owned_;
};

inline std::vector<qlx::ArrayPtr> call(qlx::Module& module, int nlhs, const Args& args) {
    const auto view = args.view();
    return module.call(nlhs, view);
}

// Runs fn and returns the identifier of the HostError it throws ("<none>" when it throws none).
inline std::string errorIdOf(const std::function<void()>& fn, std::string* message = nullptr) {
    try {
        fn();
    } catch (const qlx::HostError& e) {
        if (message != nullptr) *message = e.message();
        return e.identifier();
    }
    return "<none>";
}

}  // namespace qlxtest
