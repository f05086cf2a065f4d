// The HID side: our descriptor parser on recorded descriptors, and devices on a fake backend.
#include "FakeHidBackend.hpp"
#include "HexFixture.hpp"
#include "HidDescriptor.hpp"
#include "HidDevice.hpp"

#include <gtest/gtest.h>

using namespace puck;
using namespace pucktest;

namespace {

// The size assertion catches a missing fixture, which hexFixture returns as empty.
TEST(HidDescriptorTest, SpaceNavigatorHasSixValuesTwoButtonsAndAnLed) {
    const auto bytes = hexFixture("spacenavigator.hex");
    ASSERT_GT(bytes.size(), 100u);
    const auto caps = parseReportDescriptor(bytes);
    ASSERT_TRUE(caps);
    EXPECT_TRUE(caps->usesReportIds);
    // Seven bytes: one report id byte plus three 16-bit values, as the reports queued in the
    // device tests show.
    EXPECT_EQ(caps->inputReportLength, 7u);
    ASSERT_EQ(caps->inputValues.size(), 6u);
    // last declared first: Rz (0x35) of report 2 leads, X (0x30) of report 1 ends the list
    EXPECT_EQ(caps->inputValues.front().usage, 0x35);
    EXPECT_EQ(caps->inputValues.front().reportId, 2);
    EXPECT_EQ(caps->inputValues.back().usage, 0x30);
    EXPECT_EQ(caps->inputValues.back().logicalMin, -350);
    EXPECT_EQ(caps->inputValues.back().logicalMax, 350);
    EXPECT_EQ(caps->inputValues.back().physicalMax, 1400);
    ASSERT_EQ(caps->inputButtons.size(), 1u);
    // Usage page 9 is the Button page, and page 8, for the output, is the LED page.
    EXPECT_EQ(caps->inputButtons[0].usagePage, 9);
    EXPECT_EQ(caps->inputButtons[0].usageMin, 1);
    EXPECT_EQ(caps->inputButtons[0].usageMax, 2);
    EXPECT_EQ(caps->maxInputUsages, 2u);
    ASSERT_EQ(caps->outputButtons.size(), 1u);
    EXPECT_EQ(caps->outputButtons[0].usagePage, 8);
    EXPECT_EQ(caps->maxOutputUsages, 1u);
}

TEST(HidDescriptorTest, CombinedReportDescriptor) {
    const auto caps = parseReportDescriptor(hexFixture("combined-report.hex"));
    ASSERT_TRUE(caps);
    // Thirteen bytes: the report id plus six 16-bit values; the buttons form one capability of 32.
    EXPECT_EQ(caps->inputReportLength, 13u);
    EXPECT_EQ(caps->inputValues.size(), 6u);
    EXPECT_EQ(caps->inputButtons.at(0).count, 32u);
    EXPECT_EQ(caps->maxOutputUsages, 3u);
    EXPECT_EQ(caps->outputReportLength, 2u);
}

class MalformedDescriptorTest : public ::testing::TestWithParam<std::vector<uint8_t>> {};

// The result is tested as a truth value, so a refusal must convert to false.
TEST_P(MalformedDescriptorTest, IsRefused) { EXPECT_FALSE(parseReportDescriptor(GetParam())); }

INSTANTIATE_TEST_SUITE_P(
    Descriptors, MalformedDescriptorTest,
    ::testing::Values(std::vector<uint8_t>{},                                         // empty
                      std::vector<uint8_t>{0x05, 0x01, 0x16, 0xa2},                   // truncated item
                      std::vector<uint8_t>{0xc0},                                     // end without a collection
                      std::vector<uint8_t>{0xa1, 0x01, 0x09, 0x30, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},  // unclosed
                      std::vector<uint8_t>{0xb4},                                     // pop without push
                      std::vector<uint8_t>{0x09, 0x30, 0x75, 0x40, 0x95, 0x01, 0x81, 0x02},  // 64-bit field
                      std::vector<uint8_t>{0x85, 0x00},                               // report id 0
                      std::vector<uint8_t>{0xfe, 0x10, 0x00},                         // long item past the end
                      std::vector<uint8_t>{0x05, 0x01, 0x09, 0x30}));                 // no field at all

TEST(HidFieldTest, ExtractsAndInsertsBitFields) {
    const std::vector<uint8_t> payload{0x10, 0x00, 0xfe, 0xff, 0x05};
    // Fields are little-endian bit ranges: 0x10, 0x00 give 16, and 0xfe, 0xff give 0xfffe, or -2
    // signed. Bit 32 is the low bit of 0x05.
    EXPECT_EQ(extractField(payload, 0, 16, true), 16);
    EXPECT_EQ(extractField(payload, 16, 16, true), -2);
    EXPECT_EQ(extractField(payload, 16, 16, false), 0xfffe);
    EXPECT_EQ(extractField(payload, 32, 1, false), 1);
    EXPECT_EQ(extractField(payload, 33, 1, false), 0);
    EXPECT_EQ(extractField(payload, 36, 16, false), 0);  // beyond the payload
    std::vector<uint8_t> out(2);
    // Two bits of value 3 at offset 3 set bits 3 and 4, giving 0x18. At offset 15 the field would
    // need bit 16 of a 16-bit buffer, so even bit 15 stays clear.
    insertField(out, 3, 2, 3);
    EXPECT_EQ(out[0], 0x18);
    insertField(out, 15, 2, 3);  // beyond: left alone
    EXPECT_EQ(out[1], 0);
}

struct ModelCase {
    const char* product;
    bool known;
};
class ModelNameTest : public ::testing::TestWithParam<ModelCase> {};
// Each product string is checked for being a known model; empty text is not one.
TEST_P(ModelNameTest, MatchesLowerCaseSubstrings) { EXPECT_EQ(isKnownModel(GetParam().product), GetParam().known); }
INSTANTIATE_TEST_SUITE_P(Names, ModelNameTest,
                         ::testing::Values(ModelCase{"3Dx SpaceNavigator", true}, ModelCase{"SpacePilot PRO", true},
                                           ModelCase{"Space Traveler", true}, ModelCase{"CADMan", true},
                                           ModelCase{"USB Optical Mouse", false}, ModelCase{"", false}));

class HidDeviceTest : public ::testing::Test {
protected:
    FakeHidBackend backend;
    std::vector<uint8_t> navigator = hexFixture("spacenavigator.hex");
};

// Ordinals count only known models, so the keyboard is skipped. Ordinal 2 opens the third device,
// and ordinal 3 gives kNoDevice (20). The queued report has id 3, the buttons, with word 2.
TEST_F(HidDeviceTest, OrdinalsCountMatchingDevicesOnly) {
    auto first = backend.add("SpaceNavigator", navigator);
    backend.add("USB Keyboard", navigator);
    auto second = backend.add("SpaceNavigator for Notebooks", navigator);
    second->reports.push_back({0x03, 0x02, 0x00, 0, 0, 0, 0});
    int code = -1;
    auto device = HidDevice::open(backend, 2, code);
    ASSERT_EQ(code, 0);
    AxisRecord record{};
    ASSERT_EQ(device->read(record), 0);
    EXPECT_EQ(record[kButtonWord], 2);
    EXPECT_EQ(HidDevice::open(backend, 3, code), nullptr);
    EXPECT_EQ(code, 20);
    EXPECT_EQ(HidDevice::open(backend, 1, code) != nullptr, true);
}

TEST_F(HidDeviceTest, SevenByteReportsAreDecodedDirectly) {
    auto d = backend.add("SpaceNavigator", navigator);
    int code = -1;
    auto device = HidDevice::open(backend, 1, code);
    ASSERT_NE(device, nullptr);
    // Non-zero starting values show that a read with nothing queued changes nothing.
    AxisRecord record{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(device->read(record), 0);  // nothing waiting: nothing changes
    EXPECT_EQ(record, (AxisRecord{1, 2, 3, 4, 5, 6, 7}));
    d->reports.push_back({0x01, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00});
    d->reports.push_back({0x02, 0xff, 0xff, 0x01, 0x00, 0x02, 0x00});
    d->reports.push_back({0x03, 0x01});  // buttons arrive at their own, shorter length
    for (int i = 0; i < 3; ++i) ASSERT_EQ(device->read(record), 0);
    // The expected record implies each value times five, with the second and third of each triple
    // swapped and the new second negated. So 16, 32, 48 give 80, -240, 160, and -1, 1, 2 give -5,
    // -10, 5.
    EXPECT_EQ(record, (AxisRecord{80, -240, 160, -5, -10, 5, 1}));
    d->reports.push_back(std::vector<uint8_t>(8, 1));  // longer than any report
    // 13 is kBadData; once unplugged, 6 is kNotOpen.
    EXPECT_EQ(device->read(record), 13);
    d->unplugged = true;
    EXPECT_EQ(device->read(record), 6);
    EXPECT_EQ(device->setModes(true, true, true), 0);  // one output usage: nothing is sent
    EXPECT_TRUE(d->written.empty());
}

// Through the descriptor the six values are scaled by five in order, without the swap of the
// direct path. So 1 to 5 and 0xfffa (-6) give 5 to 25 and -30. The 32 button bits arrive
// little-endian, 05 00 00 80 giving 0x80000005.
TEST_F(HidDeviceTest, OtherReportsAreDecodedThroughTheDescriptor) {
    auto d = backend.add("SpaceExplorer", hexFixture("combined-report.hex"));
    int code = -1;
    auto device = HidDevice::open(backend, 1, code);
    ASSERT_NE(device, nullptr);
    AxisRecord record{};
    d->reports.push_back({0x01, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0xfa, 0xff});
    d->reports.push_back({0x03, 0x05, 0x00, 0x00, 0x80});
    ASSERT_EQ(device->read(record), 0);
    ASSERT_EQ(device->read(record), 0);
    EXPECT_EQ(record, (AxisRecord{5, 10, 15, 20, 25, -30, static_cast<int32_t>(0x80000005u)}));
}

TEST_F(HidDeviceTest, ModeReportsCarryTheThreeUsages) {
    auto d = backend.add("SpaceExplorer", hexFixture("combined-report.hex"));
    int code = -1;
    auto device = HidDevice::open(backend, 1, code);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->setModes(true, false, true), 0);
    ASSERT_EQ(d->written.size(), 1u);
    // Report id 4, then the first and third flags as bits 0 and 2, giving 0x05.
    EXPECT_EQ(d->written[0], (std::vector<uint8_t>{0x04, 0x05}));
}

struct OpenFailure {
    std::vector<uint8_t> descriptor;
    int code;
};
class HidOpenFailureTest : public ::testing::TestWithParam<OpenFailure> {};

// Open fails before any read. A malformed or empty descriptor gives kBadData (13), and one without
// a value capability gives kNoDevice (20).
TEST_P(HidOpenFailureTest, GivesItsCode) {
    FakeHidBackend backend;
    backend.add("SpaceNavigator", GetParam().descriptor);
    int code = -1;
    EXPECT_EQ(HidDevice::open(backend, 1, code), nullptr);
    EXPECT_EQ(code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, HidOpenFailureTest,
    ::testing::Values(OpenFailure{{0x05, 0x01, 0xa1}, 13},                                    // malformed
                      OpenFailure{{}, 13},                                                    // unreadable
                      OpenFailure{{0x05, 0x09, 0x19, 0x01, 0x29, 0x02, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95,
                                   0x02, 0x81, 0x02},
                                  20}));  // buttons only: no value capability

}  // namespace
