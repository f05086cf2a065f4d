// Where HID devices come from: Linux hidraw on a real machine, recorded descriptors and reports in
// tests. The device layer sees only this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace puck {

class HidEndpoint {
public:
    virtual ~HidEndpoint() = default;
    virtual std::string productString() = 0;
    // The report descriptor; empty when it cannot be read.
    virtual std::vector<uint8_t> reportDescriptor() = 0;
    // One input report if one is waiting: its length in got, result 0; -1 in got when none is
    // waiting (result 0); another result code when the device failed or went away.
    virtual int readReport(std::span<uint8_t> buffer, long& got) = 0;
    virtual int writeReport(std::span<const uint8_t> report) = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Devices present now, in a stable order.
    virtual std::size_t deviceCount() = 0;
    // Opens device i; null when it cannot be opened (it is then skipped).
    virtual std::unique_ptr<HidEndpoint> open(std::size_t i) = 0;
};

// The machine's /dev/hidraw* devices.
std::unique_ptr<HidBackend> makeHidrawBackend();

}  // namespace puck
