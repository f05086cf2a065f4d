// Test support for blocks: the test modules, host values and catching host errors.
#pragma once

#include "qlxengine.hpp"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace blocktest {

inline std::string testDir() {
    // Each directory comes from an environment variable and falls back to a relative default when
    // it is unset.
    const char* dir = std::getenv("LUMORA_BLOCK_TEST_DIR");
    return dir != nullptr ? dir : ".";
}
inline std::string moduleDir() {
    const char* dir = std::getenv("LUMORA_MODULE_DIR");
    return dir != nullptr ? dir : "modules";
}
inline std::string fixture(const std::string& name) {
    // The fixture name is joined to the directory with a '/'.
    const char* dir = std::getenv("LUMORA_BLOCK_FIXTURES");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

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

inline qlx::ArrayPtr number(double value) { return qlx::ArrayPtr(qaCreateDoubleScalar(value)); }
inline qlx::ArrayPtr text(const char* value) { return qlx::ArrayPtr(qaCreateString(value)); }
inline qlx::ArrayPtr row(std::vector<double> values) {
    // Builds a 1 x n real matrix; empty() builds a 0 x 0 one.
    qaArray* a = qaCreateDoubleMatrix(1, values.size(), qaREAL);
    for (std::size_t i = 0; i < values.size(); ++i) qaGetPr(a)[i] = values[i];
    return qlx::ArrayPtr(a);
}
inline qlx::ArrayPtr empty() { return qlx::ArrayPtr(qaCreateDoubleMatrix(0, 0, qaREAL)); }

// A 1 x 1 struct with the given fields; the struct takes the values.
inline qlx::ArrayPtr makeStruct(std::vector<std::pair<std::string, qaArray*>> fields) {
    std::vector<const char*> names;
    // The names point into the strings of fields, which stays alive until the struct has been
    // created and filled.
    for (const auto& f : fields) names.push_back(f.first.c_str());
    qaArray* s = qaCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
    for (const auto& f : fields) qaSetField(s, 0, f.first.c_str(), f.second);
    return qlx::ArrayPtr(s);
}

inline qaArray* textCell(std::vector<const char*> texts) {
    // A 1 x n cell, with one new string for each element.
    qaArray* c = qaCreateCellMatrix(1, texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) qaSetCell(c, i, qaCreateString(texts[i]));
    return c;
}

template <typename... T>
std::vector<qlx::ArrayPtr> arrays(T&&... values) {
    std::vector<qlx::ArrayPtr> v;
    (v.push_back(std::forward<T>(values)), ...);
    return v;
}

// The test's gain block module, loaded once.
inline std::shared_ptr<qlx::Module> gainModule() {
    // The static local loads the module on the first call only. Later calls share it, so its
    // counts last across tests.
    static const auto module = qlx::Module::load(testDir() + "/gainblock.qlx");
    return module;
}

// [starts, finishes] of gain blocks since the module was loaded.
inline std::pair<int, int> counts() {
    const auto command = text("counts");
    // Calling the module with the "counts" command returns start and finish totals as the first
    // two elements.
    auto result = gainModule()->call(1, std::vector<const qaArray*>{command.get()});
    const double* v = qaGetPr(result[0].get());
    return {static_cast<int>(v[0]), static_cast<int>(v[1])};
}

}  // namespace blocktest
