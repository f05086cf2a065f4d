// Test support for the scene commands: host values, calls through tarnview, fixture and corpus paths.
#pragma once

#include "TarnviewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace scenetest {

using tarnviewtest::Args;
using tarnviewtest::Raised;

inline std::string sourceDir() {
    const char* dir = std::getenv("LUMORA_SOURCE_DIR");
    return dir != nullptr ? dir : LUMORA_SOURCE_DIR_DEFAULT;
}
inline std::string fixture(const std::string& name) { return sourceDir() + "/scene/test/fixtures/" + name; }
inline std::string exampleWorld(const std::string& name) { return sourceDir() + "/examples/worlds/" + name; }
inline std::string corpusDir() { return sourceDir() + "/../shared/corpus/castle"; }
inline std::string corpusWorld(const std::string& relative) { return corpusDir() + "/" + relative; }

inline bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

// ---- host values (each new array belongs to whoever stores it, usually an Args list) ----

qaArray* textCell(std::initializer_list<const char*> texts, bool column = false);
qaArray* arrayCell(std::vector<qaArray*> elements);  // 1 x n, owns the elements
// A rows x columns array of a numeric class from elements given column by column.
qaArray* numeric(qaClassID classId, qaSize rows, qaSize columns, std::vector<double> columnMajor);
qaArray* logicals(qaSize rows, qaSize columns, std::vector<bool> columnMajor);
qaArray* sparseRow(std::vector<double> values);

// What an array holds, for comparisons.
struct HostValue {
    qaClassID classId;
    qaSize rows;
    qaSize columns;
    std::vector<double> numbers;      // numeric and logical elements, column-major
    std::vector<std::string> texts;   // a char array's text, or a cell's texts in element order
};
HostValue describe(const qaArray* value);
std::string textOf(const qaArray* value);
::testing::AssertionResult sameValue(const HostValue& actual, const HostValue& expected);

// ---- tarnview with worlds ----

class Tarnview : public tarnviewtest::TarnviewModule {
public:
    // LMT3LoadScene: the new world's identifier.
    double load(const std::string& fileName);
    // LMT3LoadScene, then LMT3SceneOpen.
    double open(const std::string& fileName);
    // One result of a command, or nullptr when it gives none.
    qlx::ArrayPtr result(Args args);
    void run(Args args);
    Raised raisedBy(int nlhs, Args args);

    // LMT3GetField of one field: the value itself (not the 1 x 1 cell around it).
    qlx::ArrayPtr get(double world, const char* node, const char* field);
    HostValue getValue(double world, const char* node, const char* field);
    // LMT3SetField of one field with value (owned by the call's arguments).
    void set(double world, const char* node, const char* field, qaArray* value);
    Raised setRaised(double world, const char* node, const char* field, qaArray* value);

    qlx::ArrayPtr property(double world, const char* name);
    std::string textProperty(double world, const char* name);
    double numberProperty(double world, const char* name);
    void setProperty(double world, const char* name, qaArray* value);
};

// A directory of its own under the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& fileName);
void writeFile(const std::string& fileName, const std::string& text);

}  // namespace scenetest
