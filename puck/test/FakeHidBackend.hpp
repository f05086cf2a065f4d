// HID devices for tests: a product string, a report descriptor and the input reports a test queues.
#pragma once

#include "HidBackend.hpp"
#include "ResultCodes.hpp"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pucktest {

// One fake device, shared between the test that added it and every endpoint opened on it. Reports
// queued or unplugged set after open therefore reach the open device.
struct FakeHid {
    std::string product;
    std::vector<uint8_t> descriptor;
    // readReport takes reports from the front; written keeps each report passed to writeReport, in
    // order.
    std::deque<std::vector<uint8_t>> reports;
    std::vector<std::vector<uint8_t>> written;
    bool unplugged = false;
};

class FakeHidBackend final : public puck::HidBackend {
public:
    std::vector<std::shared_ptr<FakeHid>> devices;
    // The index in devices, in order of adding, is what open takes. The returned pointer lets the
    // test drive the device.
    std::shared_ptr<FakeHid> add(std::string product, std::vector<uint8_t> descriptor) {
        devices.push_back(std::make_shared<FakeHid>(FakeHid{std::move(product), std::move(descriptor), {}, {}, false}));
        return devices.back();
    }
    std::size_t deviceCount() override { return devices.size(); }
    // An index past the end gives null.
    std::unique_ptr<puck::HidEndpoint> open(std::size_t i) override {
        return i < devices.size() ? std::make_unique<Endpoint>(devices[i]) : nullptr;
    }

private:
    class Endpoint final : public puck::HidEndpoint {
    public:
        explicit Endpoint(std::shared_ptr<FakeHid> d) : d_(std::move(d)) {}
        std::string productString() override { return d_->product; }
        std::vector<uint8_t> reportDescriptor() override { return d_->descriptor; }
        // got stays -1 when nothing was read: unplugged gives kNotOpen, an empty queue kOk. A
        // report longer than buffer is cut to its size and still removed.
        int readReport(std::span<uint8_t> buffer, long& got) override {
            got = -1;
            if (d_->unplugged) return puck::kNotOpen;
            if (d_->reports.empty()) return puck::kOk;
            const auto& r = d_->reports.front();
            const std::size_t n = std::min(r.size(), buffer.size());
            std::copy(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n), buffer.begin());
            got = static_cast<long>(n);
            d_->reports.pop_front();
            return puck::kOk;
        }
        int writeReport(std::span<const uint8_t> report) override {
            d_->written.emplace_back(report.begin(), report.end());
            return puck::kOk;
        }

    private:
        std::shared_ptr<FakeHid> d_;
    };
};

}  // namespace pucktest
