// blockshim: finds its client through "tarnview_init", puts the library folder on "PATH" once,
// forwards every call unchanged and cleans the client up at unload. A stand-in client records
// what reaches it.
#include "BlockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace blocktest;

namespace {

// One call as the client reported it through fakeclient_seen: its output count, its input count
// and the text of the first forwarded argument when that argument is char. The defaulted == lets a
// whole call log be compared in a single EXPECT_EQ.
struct Seen {
    int nlhs;
    int nrhs;
    std::string first;
    bool operator==(const Seen&) const = default;
};

class BlockshimTest : public ::testing::Test {
protected:
    // PATH is saved and then pinned to "/usr/bin:/bin" so that each test can compare the exact
    // string the shim produces. TearDown puts the saved value back.
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        setenv("PATH", "/usr/bin:/bin", 1);
        // clientPath is read through this when the shim calls tarnview_init, not when the function
        // is registered. A test can therefore point it at another module before the shim's first
        // call. initCalls counts how often the shim asked.
        qlx::registerHostFunction("tarnview_init", [this](int, qaArray* out[], int, const qaArray*[]) {
            ++initCalls;
            out[0] = makeStruct({{"vistane_dir", qaCreateString(kDirectory)},
                                 {"tarnview_path", qaCreateString(clientPath.c_str())}})
                         .release();
        });
        // Each call that reaches the client is logged here. in[0] and in[1] are read as its output
        // and input counts, and in[2], if present and char, as the first argument's text. For
        // example, the forwarded call in the first test logs {1, 1, "Hello"}.
        qlx::registerHostFunction("fakeclient_seen", [this](int, qaArray*[], int nin, const qaArray* in[]) {
            std::string first;
            if (nin >= 3 && qaIsChar(in[2])) {
                char buffer[64] = {};
                qaGetString(in[2], buffer, sizeof buffer);
                first = buffer;
            }
            seen.push_back({static_cast<int>(qaGetScalar(in[0])), static_cast<int>(qaGetScalar(in[1])), first});
        });
    }
    void TearDown() override {
        // The shim is released before the host functions are removed. Unloading it makes the
        // client report a Cleanup call through fakeclient_seen, which UnloadCleansTheClientUp
        // checks.
        shim_.reset();
        qlx::unregisterHostFunction("tarnview_init");
        qlx::unregisterHostFunction("fakeclient_seen");
        setenv("PATH", savedPath_.c_str(), 1);
    }
    // The module is loaded on first use. After unload(), the next shim() loads it afresh.
    qlx::Module& shim() {
        if (!shim_) shim_ = qlx::Module::load(moduleDir() + "/blockshim.qlx");
        return *shim_;
    }
    void unload() { shim_.reset(); }

    static constexpr const char* kDirectory = "/opt/lumora-test/lib";
    std::string clientPath = testDir() + "/fakeclient.qlx";
    int initCalls = 0;
    std::vector<Seen> seen;

private:
    std::shared_ptr<qlx::Module> shim_;
    std::string savedPath_;
};

// A first call with one output makes the shim call tarnview_init once and prepend the directory to
// PATH. It then sends the client an Initialize call (0 outputs, 2 inputs) before forwarding the
// call unchanged. The client's answer, 42, comes back as the result.
TEST_F(BlockshimTest, FirstCallLoadsInitialisesAndForwards) {
    const auto hello = text("Hello");
    auto results = shim().call(1, std::vector<const qaArray*>{hello.get()});
    EXPECT_EQ(qaGetScalar(results[0].get()), 42);
    EXPECT_EQ(initCalls, 1);
    EXPECT_EQ(std::string(std::getenv("PATH")), std::string(kDirectory) + ":/usr/bin:/bin");
    EXPECT_EQ(seen, (std::vector<Seen>{{0, 2, "Initialize"}, {1, 1, "Hello"}}));
}

// A call with nlhs -1 and four arguments, in the order time, two empty arrays, flag 104, is
// forwarded as it stands. PATH, changed by the test to /elsewhere, is not touched again, and
// tarnview_init is not called a second time.
TEST_F(BlockshimTest, LaterCallsOnlyForwardEvenBlockMethodCalls) {
    const auto hello = text("Hello");
    shim().call(0, std::vector<const qaArray*>{hello.get()});
    setenv("PATH", "/elsewhere", 1);
    seen.clear();
    auto t = number(0), x = empty(), u = empty(), flag = number(104);
    shim().call(-1, std::vector<const qaArray*>{t.get(), x.get(), u.get(), flag.get()});
    EXPECT_EQ(initCalls, 1);
    EXPECT_EQ(std::string(std::getenv("PATH")), "/elsewhere");
    EXPECT_EQ(seen, (std::vector<Seen>{{-1, 4, ""}}));
}

// The directory's text appears only as the start of the lib64 entry, yet PATH is expected
// unchanged. A PATH that merely contains that text therefore counts as already holding it.
TEST_F(BlockshimTest, APathThatHoldsTheDirectoryStaysAsItIs) {
    setenv("PATH", "/usr/bin:/opt/lumora-test/lib64", 1);
    const auto hello = text("Hello");
    shim().call(0, std::vector<const qaArray*>{hello.get()});
    EXPECT_EQ(std::string(std::getenv("PATH")), "/usr/bin:/opt/lumora-test/lib64");
}

// Unloading after one forwarded call sends the client exactly one Cleanup call, with 0 outputs and
// 1 input.
TEST_F(BlockshimTest, UnloadCleansTheClientUp) {
    const auto hello = text("Hello");
    shim().call(0, std::vector<const qaArray*>{hello.get()});
    seen.clear();
    unload();
    EXPECT_EQ(seen, (std::vector<Seen>{{0, 1, "Cleanup"}}));
}

// rfind(prefix, 0) == 0 checks that the message starts with the fixed line. The failed load is not
// remembered: once clientPath is restored, the same shim calls tarnview_init a second time, and
// the call then reaches the client.
TEST_F(BlockshimTest, AClientThatCannotBeLoadedIsReportedAndTriedAgain) {
    clientPath = testDir() + "/no-such-client.qlx";
    const auto hello = text("Hello");
    const Raised first = raisedBy([&] { shim().call(0, std::vector<const qaArray*>{hello.get()}); });
    EXPECT_EQ(first.identifier, "VR:cantinitialize");
    EXPECT_EQ(first.message.rfind("Cannot load the VR client module.\n", 0), 0u) << first.message;
    EXPECT_NE(first.message.find("no-such-client.qlx"), std::string::npos) << first.message;
    clientPath = testDir() + "/fakeclient.qlx";
    shim().call(0, std::vector<const qaArray*>{hello.get()});
    EXPECT_EQ(initCalls, 2);
    EXPECT_EQ(seen.back(), (Seen{0, 1, "Hello"}));
}

// A module that loads but lacks the entry point raises the same identifier, with a fixed message
// that does not name the file.
TEST_F(BlockshimTest, AClientWithoutEntryPointIsInvalid) {
    clientPath = moduleDir() + "/hosttest_noentry.qlx";
    const auto hello = text("Hello");
    const Raised raised = raisedBy([&] { shim().call(0, std::vector<const qaArray*>{hello.get()}); });
    EXPECT_EQ(raised.identifier, "VR:cantinitialize");
    EXPECT_EQ(raised.message, "The VR client module is invalid.");
}

}  // namespace
