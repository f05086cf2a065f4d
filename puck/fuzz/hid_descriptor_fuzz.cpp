// Any bytes as a report descriptor; when it parses, a device built on it reads one report made of
// the input's last bytes and sends its mode report. Nothing may read outside its buffers.
#include "FakeHidBackend.hpp"
#include "HidDescriptor.hpp"
#include "HidDevice.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t reportLength = data[0] % 32;
    const std::size_t descriptorLength = size - 1 - std::min(reportLength, size - 1);
    std::vector<uint8_t> descriptor(data + 1, data + 1 + descriptorLength);
    std::vector<uint8_t> report(data + 1 + descriptorLength, data + size);
    if (!puck::parseReportDescriptor(descriptor)) return 0;
    pucktest::FakeHidBackend backend;
    auto device = backend.add("navigator", descriptor);
    device->reports.push_back(report);
    int code = 0;
    auto hid = puck::HidDevice::open(backend, 1, code);
    if (hid == nullptr) return 0;
    puck::AxisRecord record{};
    (void)hid->read(record);
    (void)hid->setModes(true, true, true);
    return 0;
}
