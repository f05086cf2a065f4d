/*
 * Checks module loading and unloading. A failed load must throw QLX:loadfailed with its cause in
 * the message, whether the file is missing, has no qlxFunction entry, or is not a library. Exit
 * hooks registered during a call run when that module object is destroyed, last registered first.
 * A fresh load starts with no hooks, and qlxAtExit fails outside a module call.
 */
#include "TestSupport.hpp"

#include <string>
#include <vector>

using qlxtest::Args;
using qlxtest::call;
using qlxtest::errorIdOf;

namespace {

TEST(ModuleTest, LoadFailuresNameTheirCause) {
    struct {
        std::string path;
        const char* causePart;
    } const cases[] = {
        {qlxtest::modulePath("doesnotexist"), "No such file"},
        {qlxtest::modulePath("noentry"), "qlxFunction"},
        {"/etc/hostname", "/etc/hostname"},
    };
    for (const auto& c : cases) {
        std::string message;
        // The cause part is either the loader's reason or the offending path, as in the third
        // case.
        EXPECT_EQ(errorIdOf([&] { qlx::Module::load(c.path); }, &message), "QLX:loadfailed") << c.path;
        EXPECT_NE(message.find(c.causePart), std::string::npos) << message;
    }
}

TEST(ModuleTest, ExitHooksRunInReverseOrderOnUnload) {
    std::vector<std::string> printed;
    qlx::setPrintHandler([&](const std::string& text) { printed.push_back(text); });
    const std::size_t arrays = qlx::liveArrayCount();
    {
        auto probe = qlxtest::loadProbe();
        EXPECT_EQ(probe->path(), qlxtest::modulePath("probe"));
        auto status = call(*probe, 1, Args().text("atexit"));
        EXPECT_EQ(qaGetScalar(status[0].get()), 0.0);
        EXPECT_TRUE(printed.empty());
    }
    // exitHookTwo was registered second and prints first.
    EXPECT_EQ(printed, (std::vector<std::string>{"exit hook 2\n", "exit hook 1\n"}));
    EXPECT_EQ(qlx::liveArrayCount(), arrays);  // the hook's temporary went with its frame

    // Hooks belong to the module object that registered them: a second load starts without any.
    printed.clear();
    // The reset destroys the new object at once; it never ran atexit, so nothing prints.
    qlxtest::loadProbe().reset();
    EXPECT_TRUE(printed.empty());
    qlx::setPrintHandler(nullptr);
}

TEST(ModuleTest, ExitHooksNeedAModuleCall) {
    // Outside a module call there is no frame to attach a hook to, so even a null hook gets a
    // nonzero result.
    EXPECT_NE(qlxAtExit([] {}), 0);
    EXPECT_NE(qlxAtExit(nullptr), 0);
}

}  // namespace
