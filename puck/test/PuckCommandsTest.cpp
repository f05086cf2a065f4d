// The commands of pucklink.qlx through the host runtime, with a serial device emulated on COM1.
#include "PuckModuleSupport.hpp"
#include "SerialEmulator.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

using namespace blocktest;
using namespace pucktest;

namespace {

// Tighter than the block test: 1e-12 per element.
void expectNear(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << "element " << i;
}

struct NameCase {
    const char* name;
    const char* identifier;
    const char* message;
};

class CommandNameTest : public ::testing::TestWithParam<NameCase> {};

// Called with the name alone: a command that was found complains about its missing argument.
TEST_P(CommandNameTest, FindsCommandsByPrefix) {
    const auto name = text(GetParam().name);
    const Raised r = raisedBy([&] { call(0, {name.get()}); });
    EXPECT_EQ(r.identifier, GetParam().identifier);
    EXPECT_EQ(r.message, GetParam().message);
}

// Names match by case-insensitive prefix. "mlo" and "mlc" each find one command, while "ML" and
// "m" fit several. "MLOpenX" and "Open" are no prefix of any name, and empty text fails as not a
// string.
INSTANTIATE_TEST_SUITE_P(
    Names, CommandNameTest,
    ::testing::Values(NameCase{"MLOpen", "VR:invalidinarg", "Not enough input arguments."},
                      NameCase{"mlo", "VR:invalidinarg", "Not enough input arguments."},
                      NameCase{"MLREAD", "VR:invalidinarg", "Not enough input arguments."},
                      NameCase{"mlc", "VR:invalidinarg", "Not enough input arguments."},
                      NameCase{"MLP", "VR:invalidinarg", "Not enough input arguments."},
                      NameCase{"ML", "VR:invalidfn", "Ambiguous function name."},
                      NameCase{"m", "VR:invalidfn", "Ambiguous function name."},
                      NameCase{"MLOpenX", "VR:invalidfn", "Invalid function."},
                      NameCase{"Open", "VR:invalidfn", "Invalid function."},
                      NameCase{"", "VR:invalidfn", "Function name must be a string."}));

// A number in place of the name gets the same refusal as empty text.
TEST(PuckCommandsTest, ANameThatIsNoTextIsRefused) {
    const auto n = number(3);
    const Raised r = raisedBy([&] { call(0, {n.get()}); });
    EXPECT_EQ(r.message, "Function name must be a string.");
}

struct OpenCase {
    std::function<qlx::ArrayPtr()> port;
    const char* identifier;
    const char* messageStart;
};

class OpenArgumentTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenArgumentTest, RefusesWhatNamesNoUsablePort) {
    // COM2 points at a path that does not exist, so the "COM2" case fails at open. The variable is
    // removed before the assertions so it does not reach other tests.
    setenv("LUMORA_COM2", "/nonexistent/tty", 1);
    const auto name = text("MLOpen");
    const auto port = GetParam().port();
    const Raised r = raisedBy([&] { call(1, {name.get(), port.get()}); });
    unsetenv("LUMORA_COM2");
    EXPECT_EQ(r.identifier, GetParam().identifier);
    // rfind from position 0 tests that the message starts with messageStart.
    EXPECT_EQ(r.message.rfind(GetParam().messageStart, 0), 0u) << r.message;
}

// Text that is no COM name and a non-scalar fail as arguments; a number that is no usable port
// fails at open.
INSTANTIATE_TEST_SUITE_P(
    Ports, OpenArgumentTest,
    ::testing::Values(OpenCase{[] { return text("LPT1"); }, "VR:invalidinarg", "Invalid Space Mouse port: 'LPT1'."},
                      OpenCase{[] { return text("COM"); }, "VR:invalidinarg", "Invalid Space Mouse port"},
                      OpenCase{[] { return row({1, 2}); }, "VR:invalidinarg", "Invalid input argument."},
                      OpenCase{[] { return text("COM2"); }, "VR:pucklinkerr",
                               "Unable to initialize Space Mouse.\nThe system cannot find the file specified."},
                      OpenCase{[] { return number(2.7); }, "VR:pucklinkerr", "Unable to initialize Space Mouse."},
                      OpenCase{[] { return number(0); }, "VR:pucklinkerr", "Unable to initialize Space Mouse."}));

class OpenDeviceTest : public ::testing::Test {
protected:
    // Opens COM1 through the emulator for every test; TearDown closes it only when open produced a
    // structure.
    void SetUp() override {
        setenv("LUMORA_COM1", emulator.devicePath().c_str(), 1);
        const auto name = text("MLOpen"), port = text("COM1");
        device = std::move(call(1, {name.get(), port.get()})[0]);
    }
    void TearDown() override {
        const auto name = text("MLClose");
        if (device) call(0, {name.get(), device.get()});
        unsetenv("LUMORA_COM1");
    }
    // Reads kind until the result equals expected or a bounded number of tries ran out.
    std::vector<double> readUntil(const qaArray* s, const char* kind, const std::vector<double>& expected) {
        const auto name = text("MLRead"), k = text(kind);
        std::vector<double> got;
        // Up to 300 tries, 2 ms apart, because the emulator's bytes arrive asynchronously. The
        // last result is returned, so a mismatch shows in the assertion.
        for (int i = 0; i < 300; ++i) {
            got = values(call(1, {name.get(), s, k.get()})[0].get());
            if (got == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }
    SerialEmulator emulator;
    qlx::ArrayPtr device;
};

TEST_F(OpenDeviceTest, MLOpenGivesTheDeviceStructure) {
    ASSERT_TRUE(qaIsStruct(device.get()));
    // Id comes first and PrivateRWork fourth. IWork is int32 with 40 elements, PWork is uint32,
    // and RWork has 14 elements.
    EXPECT_EQ(qlx::fieldName(device.get(), 0), std::string("Id"));
    EXPECT_EQ(qlx::fieldName(device.get(), 3), std::string("PrivateRWork"));
    EXPECT_EQ(qaGetScalar(qaGetField(device.get(), 0, "Id")), 1);
    EXPECT_EQ(qaGetClassID(qaGetField(device.get(), 0, "PrivateIWork")), qaINT32_CLASS);
    EXPECT_EQ(qaGetN(qaGetField(device.get(), 0, "PrivateIWork")), 40u);
    EXPECT_EQ(qaGetClassID(qaGetField(device.get(), 0, "PrivatePWork")), qaUINT32_CLASS);
    EXPECT_EQ(qaGetN(qaGetField(device.get(), 0, "PrivateRWork")), 14u);
    EXPECT_GT(iwork(device.get())[7], 0);
    EXPECT_EQ(rwork(device.get())[3], 1);  // the identity viewpoint
    // Six commands: the one "vQ\r" answered at the first try plus the five configuration commands.
    EXPECT_EQ(emulator.commands().size(), 6u);
}

TEST_F(OpenDeviceTest, MLReadGivesTheFourKinds) {
    Settings settings;
    settings.positionSensitivity = 0.5;
    settings.rotationSensitivity = 0.25;
    const auto s = withSettings(device.get(), settings);
    emulator.send("d800280048006800080008000\rk500\r");  // translation 2, 4, 6; buttons 1 and 3
    // Position sensitivity 0.5 halves the translation, and the kind matches in any case.
    EXPECT_EQ(readUntil(s.get(), "SPEED", {1, 2, 3, 0, 0, 0}), (std::vector<double>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(readUntil(s.get(), "speed", {1, 2, 3, 0, 0, 0}), (std::vector<double>{1, 2, 3, 0, 0, 0}));
    const std::vector<double> buttons{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(readUntil(s.get(), "BUTTONS", buttons), buttons);
    const auto name = text("MLRead"), position = text("POSITION"), viewpoint = text("VIEWPOINT");
    // The first POSITION read adds one step, giving 1, 2, 3; the second adds another, giving 2, 4,
    // 6.
    call(1, {name.get(), s.get(), position.get()});
    EXPECT_EQ(values(call(1, {name.get(), s.get(), position.get()})[0].get()), (std::vector<double>{2, 4, 6, 0, 0, 0}));
    EXPECT_EQ(rwork(s.get())[10], 6);  // the integration state stays in the structure
    // From the identity, one step of translation P * t = (1, 2, 3), which the dual quaternion carries
    // as twice that, then one turn of 2 * 3 rad about z that leaves the position where it is.
    expectNear(values(call(1, {name.get(), s.get(), viewpoint.get()})[0].get()), {2, 4, 6, 0, 0, 1, 0});
    // Only rz is set: '<' has low bits 12, so "800<" is 0x800C, 12, and rotation sensitivity 0.25
    // makes it 3.
    emulator.send("d80008000800080008000800<\r");
    EXPECT_EQ(readUntil(s.get(), "SPEED", {0, 0, 0, 0, 0, 3}), (std::vector<double>{0, 0, 0, 0, 0, 3}));
    // Zero translation leaves the position at 2, 4, 6 while the angle about z reaches 6.
    expectNear(values(call(1, {name.get(), s.get(), viewpoint.get()})[0].get()), {2, 4, 6, 0, 0, 1, 6});
}

TEST_F(OpenDeviceTest, FiltersStayInTheStructure) {
    Settings settings;
    settings.dominant = true;
    const auto s = withSettings(device.get(), settings);
    emulator.send("d80057??;8000800080008000\r");  // axes 5, -5, 0, 0, 0, 0 ('?' is 15, ';' 11 in the low bits)
    // With dominant mode only one axis survives; of the two of equal size, the expected result
    // keeps the first.
    EXPECT_EQ(readUntil(s.get(), "SPEED", {5, 0, 0, 0, 0, 0}), (std::vector<double>{5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(iwork(s.get())[1], 0);
}

TEST_F(OpenDeviceTest, MLPropertySetsTheInitialPoseAndTheModes) {
    Settings settings;
    settings.initialPosition = {1, 2, 3};
    settings.initialRotation = {0, 0, 1, std::numbers::pi / 2};
    const auto s = withSettings(device.get(), settings);
    const auto name = text("MLProperty"), initial = text("InitialRotation"), modes = text("DominantMode");
    // The viewpoint that follows starts at position (1, 2, 3) with a quarter turn about z; only
    // some of its elements are checked.
    call(0, {name.get(), s.get(), initial.get()});
    EXPECT_EQ(rwork(s.get())[8], 1);
    EXPECT_EQ(rwork(s.get())[13], 1);
    const auto read = text("MLRead"), viewpoint = text("VIEWPOINT");
    const auto vp = values(call(1, {read.get(), s.get(), viewpoint.get()})[0].get());
    EXPECT_NEAR(vp[0], 1, 1e-12);
    EXPECT_NEAR(vp[2], 3, 1e-12);
    EXPECT_NEAR(vp[5], 1, 1e-12);
    EXPECT_NEAR(vp[6], std::numbers::pi / 2, 1e-12);
    // The serial device answers any mode change with "b9\r".
    call(0, {name.get(), s.get(), modes.get()});
    EXPECT_EQ(emulator.commands().back(), "b9\r");
    const Raised r = raisedBy([&] { call(0, {name.get(), s.get()}); });
    EXPECT_EQ(r.identifier, "VR:pucklinkerr");
    EXPECT_EQ(r.message, "Space Mouse property name is missing.");
}

TEST_F(OpenDeviceTest, AfterMLCloseAndAfterUnpluggingReadsFail) {
    const auto s = withSettings(device.get(), {});
    const auto read = text("MLRead");
    emulator.unplug();
    Raised r;
    for (int i = 0; i < 300 && r.identifier == "<none>"; ++i) {
        r = raisedBy([&] { call(0, {read.get(), s.get()}); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(r.identifier, "VR:pucklinkerr");
    // Code 6, kNotOpen, appears with its system text after the read error.
    EXPECT_EQ(r.message, "Error reading Space Mouse\nThe handle is invalid.");
    const auto close = text("MLClose");
    call(0, {close.get(), s.get()});  // closing what is gone reports nothing
    // The handle stays unusable after MLClose.
    EXPECT_EQ(raisedBy([&] { call(0, {read.get(), s.get()}); }).identifier, "VR:pucklinkerr");
}

TEST_F(OpenDeviceTest, AHandleIsOnlyGoodForItsKindOfDevice) {
    const auto s = withSettings(device.get(), {});
    *qaGetPr(qaGetField(s.get(), 0, "Id")) = 5;  // the serial device's handle presented as a USB one
    const auto read = text("MLRead");
    // The read with the altered Id fails with pucklinkerr.
    EXPECT_EQ(raisedBy([&] { call(0, {read.get(), s.get()}); }).identifier, "VR:pucklinkerr");
}

TEST(PuckCommandsTest, RandomOrAlteredStructuresNeverCrash) {
    // A fixed seed makes every run build the same 300 structures.
    std::mt19937 random(15);
    std::uniform_int_distribution<int32_t> anyInt;
    std::uniform_int_distribution<int> small(0, 60);
    const auto read = text("MLRead"), close = text("MLClose"), property = text("MLProperty");
    const auto kind = text("VIEWPOINT"), name = text("InitialPosition"), modes = text("DisableRotation");
    for (int i = 0; i < 300; ++i) {
        Settings settings;
        // Every 7th structure gets an IWork of random length 0 to 60 instead of 40. Every 11th is
        // of the double class, with 8 random bytes per element instead of 4.
        const std::size_t iLength = i % 7 == 0 ? static_cast<std::size_t>(small(random)) : 40;
        qaArray* iw = qaCreateNumericMatrix(1, iLength, i % 11 == 0 ? qaDOUBLE_CLASS : qaINT32_CLASS, qaREAL);
        auto* bytes = static_cast<unsigned char*>(qaGetData(iw));
        for (std::size_t b = 0; b < iLength * (i % 11 == 0 ? 8 : 4); ++b) bytes[b] = static_cast<unsigned char>(anyInt(random));
        // Every 3rd with more than 7 elements gets element 7 in -2 to 58, written through an int32
        // view even when the array is double.
        if (i % 3 == 0 && iLength > 7) static_cast<int32_t*>(qaGetData(iw))[7] = small(random) - 2;  // near real handles
        qaArray* pw = qaCreateNumericMatrix(1, 2, qaUINT32_CLASS, qaREAL);
        static_cast<uint32_t*>(qaGetData(pw))[1] = static_cast<uint32_t>(anyInt(random));
        // Every 5th RWork has 3 elements instead of 14.
        qaArray* rw = qaCreateDoubleMatrix(1, i % 5 == 0 ? 3 : 14, qaREAL);
        // Ids include negative, zero, huge, NaN and fractional values besides real ones.
        const double ids[] = {1, 4, 5, 8, -1, 0, 1e300, std::nan(""), 3.5};
        const auto s = makeStruct({{"Id", qaCreateDoubleScalar(ids[i % 9])}, {"PrivateIWork", iw}, {"PrivatePWork", pw},
                                   {"PrivateRWork", rw}});
        // Even runs pass the structure through withSettings; odd runs pass a duplicate of the bare
        // four-field structure.
        const auto full = i % 2 == 0 ? withSettings(s.get(), settings) : qlx::ArrayPtr(qlx::duplicateArray(s.get()));
        for (auto* command : {read.get(), property.get(), close.get()}) {
            const qaArray* extra = command == read.get() ? kind.get() : (i % 4 == 0 ? modes.get() : name.get());
            const Raised r = raisedBy([&] { call(1, {command, full.get(), extra}); });
            // Each command may succeed or raise one of the two module identifiers; anything else,
            // or a crash, fails the test.
            EXPECT_TRUE(r.identifier == "<none>" || r.identifier == "VR:pucklinkerr" || r.identifier == "VR:invalidinarg")
                << r.identifier << " " << r.message;
        }
    }
}

// A number where the device structure belongs is refused as an argument by all three commands.
TEST(PuckCommandsTest, ADeviceArgumentMustBeAStructure) {
    for (const char* command : {"MLRead", "MLClose", "MLProperty"}) {
        const auto name = text(command), notAStruct = number(1);
        const Raised r = raisedBy([&] { call(0, {name.get(), notAStruct.get()}); });
        EXPECT_EQ(r.identifier, "VR:invalidinarg");
        EXPECT_EQ(r.message, "Invalid input argument.");
    }
}

}  // namespace
