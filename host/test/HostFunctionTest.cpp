#include "TestSupport.hpp"

#include <stdexcept>
#include <string>

using qlx::ArrayPtr;
using qlxtest::Args;
using qlxtest::call;
using qlxtest::errorIdOf;

namespace {

class HostFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe_ = qlxtest::loadProbe();
        arrays_ = qlx::liveArrayCount();
        blocks_ = qlx::liveBlockCount();
        qlx::registerHostFunction("twice", [](int, qaArray* out[], int nin, const qaArray* in[]) {
            out[0] = qaCreateDoubleScalar(nin > 0 ? 2 * qaGetScalar(in[0]) : 0);
        });
        qlx::registerHostFunction("fails", [](int, qaArray* out[], int, const qaArray*[]) {
            out[0] = qaCreateDoubleScalar(1);  // a partial result, released with the failure
            throw qlx::HostError("Host:fails", "The host function failed.");
        });
    }
    void TearDown() override {
        for (const char* name : {"twice", "fails", "nested", "echo", "throws", "keeps", "temporary"})
            qlx::unregisterHostFunction(name);
        EXPECT_EQ(qlx::liveArrayCount(), arrays_);
        EXPECT_EQ(qlx::liveBlockCount(), blocks_);
    }
    // [status, result] of the probe's call of host function name with the trap flag trap.
    std::vector<ArrayPtr> callHost(const char* name, int trap, double argument) {
        return call(*probe_, 2, Args().text("callhost").text(name).number(trap).number(argument));
    }
    std::shared_ptr<qlx::Module> probe_;
    std::size_t arrays_ = 0;
    std::size_t blocks_ = 0;
};

TEST_F(HostFunctionTest, ResultsReachTheModule) {
    auto results = callHost("twice", 0, 21);
    EXPECT_EQ(qaGetScalar(results[0].get()), 0.0);
    EXPECT_EQ(qaGetScalar(results[1].get()), 42.0);
}

TEST_F(HostFunctionTest, TrapFlagDecidesWhetherAnErrorEndsTheModuleCall) {
    struct {
        const char* name;
        int trap;
        const char* error;  // nullptr: the module call goes on and reports status 1
    } const cases[] = {
        {"fails", 0, "Host:fails"},
        {"fails", 1, nullptr},
        {"nosuchfunction", 0, "QLX:undefinedfunction"},
        {"nosuchfunction", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " trap " + std::to_string(c.trap));
        if (c.error != nullptr) {
            std::string message;
            EXPECT_EQ(errorIdOf([&] { callHost(c.name, c.trap, 0); }, &message), c.error);
            if (std::string(c.name) == "nosuchfunction") {
                EXPECT_EQ(message, "Undefined function 'nosuchfunction'.");
            }
        } else {
            auto results = callHost(c.name, c.trap, 0);
            EXPECT_EQ(qaGetScalar(results[0].get()), 1.0);
            EXPECT_TRUE(qaIsEmpty(results[1].get()));  // out[0] was left null
        }
        EXPECT_EQ(qlx::liveArrayCount(), arrays_);
    }
}

TEST_F(HostFunctionTest, OtherExceptionsOfHostFunctionsBecomeHostErrors) {
    qlx::registerHostFunction("throws", [](int, qaArray*[], int, const qaArray*[]) {
        throw std::runtime_error("interpreter trouble");
    });
    std::string message;
    EXPECT_EQ(errorIdOf([&] { callHost("throws", 0, 0); }, &message), "QLX:hostfunctionexception");
    EXPECT_NE(message.find("interpreter trouble"), std::string::npos);
    auto trapped = callHost("throws", 1, 0);
    EXPECT_EQ(qaGetScalar(trapped[0].get()), 1.0);
}

TEST_F(HostFunctionTest, WhatAHostFunctionMakesIsItsOwn) {
    // A host function keeps an array across module calls: no module frame may release it.
    ArrayPtr kept;
    qlx::registerHostFunction("keeps", [&](int, qaArray* out[], int, const qaArray*[]) {
        kept.reset(qaCreateString("kept by the host"));
        out[0] = qaCreateDoubleScalar(5);
    });
    auto results = callHost("keeps", 0, 0);
    EXPECT_EQ(qaGetScalar(results[1].get()), 5.0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(qaIsChar(kept.get()));
    EXPECT_EQ(qlx::liveArrayCount(), arrays_ + 3);  // two results and the kept array
}

TEST_F(HostFunctionTest, AdoptedResultsAreTemporariesOfTheModuleCall) {
    qlx::registerHostFunction("temporary", [](int, qaArray* out[], int, const qaArray*[]) {
        out[0] = qaCreateDoubleMatrix(10, 10, qaREAL);
        qaGetPr(out[0])[0] = 3;
    });
    auto results = call(*probe_, 1, Args().text("hosttemporaries").text("temporary"));
    EXPECT_EQ(qaGetScalar(results[0].get()), 3.0);
    EXPECT_EQ(qlx::liveArrayCount(), arrays_ + 1);  // the host function's result went with the call
}

TEST_F(HostFunctionTest, ArgumentsGivenBackArriveAsCopies) {
    qlx::registerHostFunction("echo", [](int, qaArray* out[], int, const qaArray* in[]) {
        out[0] = const_cast<qaArray*>(in[0]);
    });
    auto results = callHost("echo", 0, 13);
    EXPECT_EQ(qaGetScalar(results[1].get()), 13.0);
}

TEST_F(HostFunctionTest, HostFunctionsCallModulesAgain) {
    // nested: the host function calls the probe, whose own trap flag starts at 0, so its failing
    // host call ends that inner call; the host function reports the failure upwards.
    int depth = 0;
    qlx::registerHostFunction("nested", [&](int, qaArray* out[], int, const qaArray*[]) {
        ++depth;
        const std::size_t before = qlx::liveArrayCount();
        auto inner = call(*probe_, 1, Args().text("temporaries"));
        EXPECT_EQ(qlx::liveArrayCount(), before + 1);  // the inner frame released its temporaries
        EXPECT_EQ(errorIdOf([&] { callHost("fails", 0, 0); }), "Host:fails");
        out[0] = inner[0].release();
        qlxErrMsgIdAndTxt("Host:nested", "Nested call %d failed.", depth);
    });
    // The outer call set the trap flag: both failures come back as statuses, and the second
    // status shows the flag was restored after the nested module call.
    auto results = call(*probe_, 2, Args().text("trapnested").text("nested").text("fails"));
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(qaGetScalar(results[0].get()), 1.0);
    EXPECT_EQ(qaGetScalar(results[1].get()), 1.0);
    results.clear();

    // Without a failure, results come back through every level.
    qlx::registerHostFunction("nested", [&](int, qaArray* out[], int, const qaArray*[]) {
        auto inner = callHost("twice", 0, 4);
        out[0] = inner[1].release();
    });
    auto through = callHost("nested", 0, 0);
    EXPECT_EQ(qaGetScalar(through[1].get()), 8.0);
}

TEST_F(HostFunctionTest, TheTrapFlagStartsClearedInEveryCall) {
    auto trapped = callHost("fails", 1, 0);
    EXPECT_EQ(qaGetScalar(trapped[0].get()), 1.0);
    // The next call does not set the flag: the same failure ends it.
    EXPECT_EQ(errorIdOf([&] { call(*probe_, 1, Args().text("hosttemporaries").text("fails")); }), "Host:fails");
}

TEST_F(HostFunctionTest, UnregisteredFunctionsAreUndefined) {
    qlx::registerHostFunction("echo", [](int, qaArray* out[], int, const qaArray*[]) { out[0] = qaCreateDoubleScalar(1); });
    qlx::unregisterHostFunction("echo");
    EXPECT_EQ(errorIdOf([&] { callHost("echo", 0, 0); }), "QLX:undefinedfunction");
    qlx::registerHostFunction("echo", nullptr);  // an empty function removes the name too
    EXPECT_EQ(errorIdOf([&] { callHost("echo", 0, 0); }), "QLX:undefinedfunction");
}

}  // namespace
