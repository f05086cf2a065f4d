// plugprobe.qlx through the host runtime: the prefix it reads, its results, its argument errors.
#include "qlxhost.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Loads the module once, through a function-local static, from LUMORA_MODULE_DIR or else the
// build's default directory. Each test then calls that same loaded module, and the cases rely on
// each call reading WINEPREFIX and HOME afresh.
std::shared_ptr<qlx::Module> plugprobe() {
    static const auto module = [] {
        const char* dir = std::getenv("LUMORA_MODULE_DIR");
        return qlx::Module::load(std::string(dir != nullptr ? dir : LUMORA_DEFAULT_MODULE_DIR) + "/plugprobe.qlx");
    }();
    return module;
}

std::string fixture(const char* name) {
    return std::string(PLUGPROBE_FIXTURE_DIR) + "/" + name;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    // The old value is saved before anything changes. A null value unsets the variable, while an
    // empty string sets it to empty, and later tests treat these two differently.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // name_ is kept only as a pointer, so the name passed in must outlive the object; every caller
    // here passes a literal.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // Copying is refused so the old value cannot be put back twice, by two destructors.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Answer {
    bool registered;
    std::string name;
    std::string version;
};

// Always asks for all three results. A result the host cannot turn into text reads as "<not text>"
// instead of a null pointer, and each converted copy is handed back with qaFree.
Answer ask() {
    auto results = plugprobe()->call(3, {});
    auto text = [](const qlx::ArrayPtr& a) {
        char* copy = qaArrayToString(a.get());
        std::string s = copy != nullptr ? copy : "<not text>";
        qaFree(copy);
        return s;
    };
    EXPECT_TRUE(qaIsLogical(results[0].get()));
    return Answer{qaIsLogicalScalarTrue(results[0].get()), text(results[1]), text(results[2])};
}

// The ScopedEnv lives inside the loop body, so WINEPREFIX is restored before the next case sets it
// again; setenv copies the value, so the temporary path string may go.
TEST(PlugprobeModuleTest, ReadsThePrefixOfWineprefix) {
    struct Case {
        const char* prefix;
        Answer expected;
    };
    const Case cases[] = {
        {"cortona", {true, "Cortona", ""}},
        {"cosmoplayer", {true, "CosmoPlayer", "2.1.5"}},
        {"blaxxun_subkeys", {true, "blaxxun Contact", "5.104"}},
        {"vrml_world_other_clsid", {true, "Unknown", ""}},
        {"no_wrl", {false, "", ""}},
    };
    for (const Case& c : cases) {
        ScopedEnv prefix("WINEPREFIX", fixture(c.prefix).c_str());
        const Answer answer = ask();
        EXPECT_EQ(answer.registered, c.expected.registered) << c.prefix;
        EXPECT_EQ(answer.name, c.expected.name) << c.prefix;
        EXPECT_EQ(answer.version, c.expected.version) << c.prefix;
    }
}

// An empty WINEPREFIX is passed over like an unset one, and the prefix becomes .wine under HOME;
// the home fixture's registry holds the Microsoft viewer.
TEST(PlugprobeModuleTest, WithoutWineprefixReadsDotWineInHome) {
    ScopedEnv prefix("WINEPREFIX", "");
    const std::string home = fixture("home");
    ScopedEnv homeDir("HOME", home.c_str());
    const Answer answer = ask();
    EXPECT_TRUE(answer.registered);
    EXPECT_EQ(answer.name, "Microsoft VRML Viewer");
}

// With neither variable set there is no prefix to read, and the answer is false with two empty
// strings, not an error.
TEST(PlugprobeModuleTest, NoPrefixAtAllMeansNothingRegistered) {
    ScopedEnv prefix("WINEPREFIX", nullptr);
    ScopedEnv home("HOME", nullptr);
    const Answer answer = ask();
    EXPECT_FALSE(answer.registered);
    EXPECT_EQ(answer.name, "");
    EXPECT_EQ(answer.version, "");
}

// Asking for 0 results still makes one, hence max(nlhs, 1). The live-array count must rise by
// exactly the results made and fall back once they leave the inner scope, which shows nothing
// beyond nlhs is created or leaked.
TEST(PlugprobeModuleTest, ResultsBeyondNlhsAreNotMade) {
    ScopedEnv prefix("WINEPREFIX", fixture("cosmoplayer").c_str());
    for (int nlhs : {0, 1, 2, 3}) {
        const std::size_t arrays = qlx::liveArrayCount();
        {
            auto results = plugprobe()->call(nlhs, {});
            ASSERT_EQ(results.size(), static_cast<std::size_t>(std::max(nlhs, 1)));
            for (const auto& r : results) EXPECT_NE(r, nullptr) << nlhs;
            EXPECT_EQ(qlx::liveArrayCount(), arrays + results.size()) << nlhs;
        }
        EXPECT_EQ(qlx::liveArrayCount(), arrays);
    }
}

// The third case breaks both rules and expects the input error, so the argument count is checked
// before the result count.
TEST(PlugprobeModuleTest, ArgumentsAreRefused) {
    qlx::ArrayPtr argument(qaCreateDoubleScalar(1));
    const qaArray* one[] = {argument.get()};
    struct Case {
        int nlhs;
        std::vector<const qaArray*> args;
        const char* identifier;
        const char* message;
    };
    const Case cases[] = {
        {1, {one[0]}, "VR:invalidinarg", "No input arguments allowed."},
        {4, {}, "VR:invalidoutarg", "Maximum of three output arguments allowed."},
        {4, {one[0]}, "VR:invalidinarg", "No input arguments allowed."},
    };
    for (const Case& c : cases) {
        try {
            plugprobe()->call(c.nlhs, c.args);
            ADD_FAILURE() << "no error for nlhs " << c.nlhs;
        } catch (const qlx::HostError& e) {
            EXPECT_EQ(e.identifier(), c.identifier);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
