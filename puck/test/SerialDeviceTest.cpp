// The serial device layer: the line protocol, then whole devices on a pseudo-terminal.
#include "LineBuffer.hpp"
#include "ResultCodes.hpp"
#include "SerialDecode.hpp"
#include "SerialDevice.hpp"
#include "SerialEmulator.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace puck;
using pucktest::SerialEmulator;

namespace {

// One raw serial line paired with the record that decoding it should leave behind.
struct LineCase {
    const char* line;
    AxisRecord expected;
};

class SerialLineTest : public ::testing::TestWithParam<LineCase> {};

// Every case starts from {11, ..., 17}, so an expected record equal to that start proves the line
// was ignored, and 17 surviving a 'd' line shows axis lines leave the last field alone.
TEST_P(SerialLineTest, DecodesIntoTheRecord) {
    AxisRecord record{11, 12, 13, 14, 15, 16, 17};
    decodeSerialLine(GetParam().line, record);
    EXPECT_EQ(record, GetParam().expected);
}

// Each axis is four characters offset by 0x8000, so "8000" gives 0, "0000" gives -32768 and "8001"
// gives 1; "k123" takes its characters low nibble first, '1', '2', '3' becoming 0x1, 0x20 and
// 0x300, hence 0x321.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerialLineTest,
    ::testing::Values(LineCase{"d800080008000800080008000\r", {0, 0, 0, 0, 0, 0, 17}},
                      LineCase{"d000080008000800080008000\r", {-32768, 0, 0, 0, 0, 0, 17}},
                      // only the low four bits count: 'F' is 6, '9' is 9
                      LineCase{"dF000800080008000800080009\r", {6 * 4096 - 32768, 0, 0, 0, 0, 0, 17}},
                      LineCase{"d8001800280038004800580069\r", {1, 2, 3, 4, 5, 6, 17}},
                      LineCase{"k123\r", {11, 12, 13, 14, 15, 16, 0x321}},
                      LineCase{"d8000\r", {11, 12, 13, 14, 15, 16, 17}},  // too short: ignored
                      LineCase{"k1\r", {11, 12, 13, 14, 15, 16, 17}},
                      LineCase{"zzz garbage\r", {11, 12, 13, 14, 15, 16, 17}},
                      LineCase{"", {11, 12, 13, 14, 15, 16, 17}}));

// takeLine hands out a line only once its carriage return has arrived; the unfinished "de" stays
// buffered, two bytes long, and joins the next append into "def\r".
TEST(LineBufferTest, HandsOutWholeLinesAndKeepsTheRest) {
    LineBuffer b;
    const std::string bytes = "abc\rde";
    b.append(bytes);
    EXPECT_EQ(b.takeLine(), "abc\r");
    EXPECT_EQ(b.takeLine(), std::nullopt);
    EXPECT_EQ(b.length(), 2u);
    b.append(std::string("f\r"));
    EXPECT_EQ(b.takeLine(), "def\r");
}

// Bytes past 127 are dropped; a full buffer with no carriage return has no room and would never
// yield a line, so dropIfStuck must clear it before the next line can get through.
TEST(LineBufferTest, NeverHoldsMoreThan127BytesAndRecoversFromALineWithoutEnd) {
    LineBuffer b;
    const std::string junk(300, 'x');
    b.append(junk);
    EXPECT_EQ(b.length(), 127u);
    EXPECT_EQ(b.room(), 0u);
    b.dropIfStuck();
    b.append(std::string("k123\r"));
    EXPECT_EQ(b.takeLine(), "k123\r");
}

// COM n maps to /dev/ttyS(n-1) unless LUMORA_COMn names a path; ports 0 and 5 give an empty path.
TEST(SerialPathTest, ComPortsMapToTtySUnlessConfigured) {
    unsetenv("LUMORA_COM2");
    EXPECT_EQ(serialDevicePath(1 + 1), "/dev/ttyS1");
    setenv("LUMORA_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(serialDevicePath(2), "/dev/ttyUSB0");
    unsetenv("LUMORA_COM2");
    EXPECT_EQ(serialDevicePath(0), "");
    EXPECT_EQ(serialDevicePath(5), "");
}

// Devices on COM4, pointed at the emulator's pseudo-terminal.
class SerialDeviceTest : public ::testing::Test {
protected:
    void point(const SerialEmulator& e) { setenv("LUMORA_COM4", e.devicePath().c_str(), 1); }
    void TearDown() override { unsetenv("LUMORA_COM4"); }
    // Five tries with short waits make a silent device fail fast; the five matches the five
    // identification commands the silent-device test expects.
    SerialTiming quick{5, std::chrono::milliseconds(20), std::chrono::milliseconds(200)};
};

TEST_F(SerialDeviceTest, OpensIdentifiesAndConfiguresInOrder) {
    SerialEmulator e;
    point(e);
    int code = -1;
    auto device = SerialDevice::open(4, code, quick);
    ASSERT_EQ(code, kOk);
    ASSERT_NE(device, nullptr);
    // The emulator records commands in arrival order, so this pins the whole opening sequence,
    // identification first.
    EXPECT_EQ(e.commands(), (std::vector<std::string>{"vQ\r", "z\r", "m3\r", "nM\r", "qBB\r", "p?B\r"}));
    EXPECT_EQ(device->setModes(true, true, false), kOk);
    // setModes(true, true, false) comes out as the single command "b9\r".
    EXPECT_EQ(e.commands().back(), "b9\r");
}

TEST_F(SerialDeviceTest, ReadsAxesAndButtonsAndIgnoresGarbage) {
    SerialEmulator e;
    point(e);
    int code = -1;
    auto device = SerialDevice::open(4, code, quick);
    ASSERT_NE(device, nullptr);
    AxisRecord record{};
    // With nothing pending, read returns kOk at once and leaves the record untouched, so reading
    // never waits for data.
    EXPECT_EQ(device->read(record), kOk);  // nothing arrived: nothing changes
    EXPECT_EQ(record, AxisRecord{});
    // The bytes hold a garbage line, a full axis line, a button line and the unfinished "d80"; up
    // to 200 polls 2 ms apart give them roughly 400 ms to arrive.
    e.send("\x01\x02garbage\rd8001800280038004800580069\rk123\rd80");
    AxisRecord expected{1, 2, 3, 4, 5, 6, 0x321};
    for (int i = 0; i < 200 && record != expected; ++i) {
        ASSERT_EQ(device->read(record), kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(record, expected);
    // These bytes complete the held "d80" into an all-zero axis line, while the buttons keep 0x321
    // from before.
    e.send("0080008000800080008000\r");  // the rest of a line split across reads
    expected = {0, 0, 0, 0, 0, 0, 0x321};
    for (int i = 0; i < 200 && record != expected; ++i) {
        ASSERT_EQ(device->read(record), kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(record, expected);
}

TEST_F(SerialDeviceTest, ADeviceThatNeverAnswersIsNoDevice) {
    SerialEmulator e(SerialEmulator::Behaviour::Silent);
    point(e);
    int code = -1;
    const auto started = std::chrono::steady_clock::now();
    // Open gives up after its identification tries, well within five seconds, and reports
    // kNoDevice.
    EXPECT_EQ(SerialDevice::open(4, code, quick), nullptr);
    EXPECT_EQ(code, kNoDevice);
    EXPECT_EQ(e.commands().size(), 5u);  // five identification tries
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(SerialDeviceTest, AMissingDeviceFileGivesTheSystemCode) {
    setenv("LUMORA_COM4", "/nonexistent/tty", 1);
    int code = -1;
    // A path that cannot be opened is reported as kFileNotFound rather than kNoDevice.
    EXPECT_EQ(SerialDevice::open(4, code, quick), nullptr);
    EXPECT_EQ(code, kFileNotFound);
}

TEST_F(SerialDeviceTest, AnUnpluggedDeviceAnswersNotOpenAtTheNextRead) {
    SerialEmulator e;
    point(e);
    int code = -1;
    auto device = SerialDevice::open(4, code, quick);
    ASSERT_NE(device, nullptr);
    e.unplug();  // the hang-up reaches the reader once the emulator's own poll lets go of the master
    AxisRecord record{1, 2, 3, 4, 5, 6, 7};
    int result = kOk;
    for (int i = 0; i < 500 && result == kOk; ++i) {
        result = device->read(record);
        if (result == kOk) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After the hang-up, read reports kNotOpen, leaves the record as it was, marks the device
    // closed and keeps returning kNotOpen on later reads.
    EXPECT_EQ(result, kNotOpen);
    EXPECT_EQ(record, (AxisRecord{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->read(record), kNotOpen);
}

}  // namespace
