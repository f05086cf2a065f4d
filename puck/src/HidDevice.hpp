// A 3-D mouse on USB: the n-th HID device whose product string names a known model.
#pragma once

#include "HidBackend.hpp"
#include "HidDescriptor.hpp"
#include "PuckDevice.hpp"

#include <memory>
#include <string_view>

namespace puck {

// Whether a product string names one of the models we read (matched in lower case).
bool isKnownModel(std::string_view productString);

class HidDevice final : public PuckDevice {
public:
    // Opens the ordinal-th matching device (counting from 1). On failure code is set.
    static std::unique_ptr<HidDevice> open(HidBackend& backend, int ordinal, int& code);

    int read(AxisRecord& record) override;
    int setModes(bool translation, bool rotation, bool dominant) override;
    bool isSerial() const noexcept override { return false; }
    const ReportCaps& caps() const noexcept { return caps_; }

private:
    HidDevice(std::unique_ptr<HidEndpoint> endpoint, ReportCaps caps);
    void decodeByDescriptor(std::span<const uint8_t> report, AxisRecord& record) const;

    std::unique_ptr<HidEndpoint> endpoint_;
    ReportCaps caps_;
    std::vector<uint8_t> report_;
};

}  // namespace puck
