// A device left open without MLClose is closed when the module is unloaded: nothing stays behind.
#include "BlockTestSupport.h"
#include "SerialEmulator.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace blocktest;

namespace {

std::size_t openFiles() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(PuckExitTest, UnloadingClosesDevicesLeftOpen) {
    pucktest::SerialEmulator emulator;
    setenv("LUMORA_COM3", emulator.devicePath().c_str(), 1);
    const std::size_t filesBefore = openFiles();
    const auto name = text("MLOpen"), port = text("COM3");
    const std::size_t arraysBefore = qlx::liveArrayCount(), blocksBefore = qlx::liveBlockCount();
    for (int round = 0; round < 2; ++round) {  // the second open works only if the first let go
        auto module = qlx::Module::load(moduleDir() + "/pucklink.qlx");
        auto device = module->call(1, std::vector<const qaArray*>{name.get(), port.get()});
        ASSERT_TRUE(qaIsStruct(device[0].get()));
        EXPECT_GT(openFiles(), filesBefore);
        device.clear();  // dropped without MLClose
        module.reset();
        EXPECT_EQ(openFiles(), filesBefore) << "round " << round;
    }
    EXPECT_EQ(qlx::liveArrayCount(), arraysBefore);
    EXPECT_EQ(qlx::liveBlockCount(), blocksBefore);
    unsetenv("LUMORA_COM3");
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Each round opens a device, drops its structure without MLClose and unloads the module (which
// must close the exclusive port, or the next round could not open it): memory stays flat.
TEST(PuckExitTest, DroppedDevicesDoNotGrowMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's quarantine grows memory by design; its leak check covers this build";
#endif
    pucktest::SerialEmulator emulator;
    setenv("LUMORA_COM3", emulator.devicePath().c_str(), 1);
    const auto name = text("MLOpen"), port = text("COM3");
    auto rounds = [&](int n) {
        for (int r = 0; r < n; ++r) {
            const auto module = qlx::Module::load(moduleDir() + "/pucklink.qlx");
            module->call(1, std::vector<const qaArray*>{name.get(), port.get()});
        }
    };
    rounds(20);
    const long before = residentKilobytes();
    rounds(200);
    EXPECT_LT(residentKilobytes() - before, 1024);
    unsetenv("LUMORA_COM3");
}

}  // namespace
