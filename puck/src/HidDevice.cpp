/*
 * Opens a USB 3-D mouse by counting devices whose product string contains a known model name, then
 * parses its descriptor into capabilities. read takes one waiting report and pads it to the
 * longest input length. A 7-byte report is decoded as three fixed reports, and any other length
 * goes through the descriptor's value and button capabilities. setModes builds one output report
 * that sets the chosen mode usages in the output buttons and writes it.
 */
#include "HidDevice.hpp"

#include "ResultCodes.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace puck {

namespace {

// Matched as substrings of the lower-cased product string, so any product naming one of these
// anywhere counts.
constexpr std::array<std::string_view, 9> kModels{"cadman",     "cyberpuck", "magellan", "classic",  "spaceball",
                                                  "spacepilot", "traveler",  "explorer", "navigator"};

// Little-endian signed 16-bit: bytes 0xFF 0xFF give -1.
int16_t le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// Maps the logical range onto the physical one: logical 0 to 255 with physical 0 to 1020 turns raw
// 128 into 512. An empty or inverted range gives the raw value.
double scaled(const ValueCap& v, int64_t raw) {
    if (v.physicalMax > v.physicalMin && v.logicalMax > v.logicalMin)
        // In double: a descriptor's extremes can be any 32-bit values, and their spans overflow int.
        return v.physicalMin + static_cast<double>(raw - v.logicalMin) *
                                   (static_cast<double>(v.physicalMax) - static_cast<double>(v.physicalMin)) /
                                   (static_cast<double>(v.logicalMax) - static_cast<double>(v.logicalMin));
    return static_cast<double>(raw);
}

int32_t clampToInt(double v) {
    // NaN is the only value unequal to itself and maps to 0; everything else is clamped into the
    // int32 range before the cast.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

bool isKnownModel(std::string_view productString) {
    std::string lower(productString);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(kModels.begin(), kModels.end(),
                       [&](std::string_view model) { return lower.find(model) != std::string::npos; });
}

HidDevice::HidDevice(std::unique_ptr<HidEndpoint> endpoint, ReportCaps caps)
    : endpoint_(std::move(endpoint)), caps_(std::move(caps)), report_(caps_.inputReportLength + 1) {}

std::unique_ptr<HidDevice> HidDevice::open(HidBackend& backend, int ordinal, int& code) {
    code = kNoDevice;
    if (ordinal < 1) return nullptr;
    const std::size_t count = backend.deviceCount();
    for (std::size_t i = 0; i < count; ++i) {
        auto endpoint = backend.open(i);
        if (endpoint == nullptr || !isKnownModel(endpoint->productString())) continue;
        // Only matching devices count: ordinal 2 passes over the first match and opens the second.
        // Each endpoint passed over is released at the end of its iteration.
        if (--ordinal > 0) continue;
        const auto descriptor = endpoint->reportDescriptor();
        auto caps = parseReportDescriptor(descriptor);
        if (!caps) {
            code = kBadData;
            return nullptr;
        }
        // A descriptor without input values or input bytes leaves code at kNoDevice, set at the
        // top.
        if (caps->inputValues.empty() || caps->inputReportLength == 0) return nullptr;  // kNoDevice
        code = kOk;
        return std::unique_ptr<HidDevice>(new HidDevice(std::move(endpoint), std::move(*caps)));
    }
    return nullptr;
}

int HidDevice::read(AxisRecord& record) {
    long got = -1;
    if (const int code = endpoint_->readReport(report_, got); code != kOk) return code;
    if (got < 0) return kOk;  // nothing waiting: the last values stay
    // hidraw hands each report over at its own length; the decoding sees all of them padded to
    // the longest, as a report of unexpected length is one longer than that (or empty).
    const std::size_t length = caps_.inputReportLength;
    if (got == 0 || static_cast<std::size_t>(got) > length) return kBadData;
    // Zero-fills past the bytes read so a short report decodes as if padded with zeros.
    std::fill(report_.begin() + got, report_.end(), uint8_t{0});
    // Seven bytes are read as a report byte and three 16-bit values: report 1 holds translation,
    // report 2 rotation and report 3 buttons. With a = 10, b = 20 and c = 30, report 1 sets
    // entries 0, 2 and 1 to 50, 100 and -150.
    if (length == 7) {
        const uint8_t* p = report_.data();
        const int a = le16(p + 1), b = le16(p + 3), c = le16(p + 5);
        switch (p[0]) {
        case 1: record[0] = 5 * a, record[2] = 5 * b, record[1] = -5 * c; break;
        case 2: record[3] = 5 * a, record[5] = 5 * b, record[4] = -5 * c; break;
        case 3: record[kButtonWord] = a; break;
        default: break;
        }
        return kOk;
    }
    decodeByDescriptor({report_.data(), length}, record);
    return kOk;
}

void HidDevice::decodeByDescriptor(std::span<const uint8_t> report, AxisRecord& record) const {
    // The identifier byte comes first only when reports are numbered; the bit offsets count from
    // after it.
    const uint8_t id = caps_.usesReportIds ? report[0] : 0;
    const auto payload = caps_.usesReportIds ? report.subspan(1) : report;
    // At most six values are used, and the k-th, counted from the last declared, goes to entry 5 -
    // k; values of another report keep their previous entries.
    const std::size_t values = std::min<std::size_t>(caps_.inputValues.size(), 6);
    for (std::size_t k = 0; k < values; ++k) {
        const ValueCap& v = caps_.inputValues[k];
        if (v.reportId != id) continue;
        // Treated as signed exactly when the logical range goes below zero.
        const int64_t raw = extractField(payload, v.bitOffset, v.bitSize, v.logicalMin < 0);
        record[5 - k] = clampToInt(5.0 * scaled(v, raw));
    }
    if (caps_.inputButtons.empty()) return;
    const ButtonCap& first = caps_.inputButtons.front();
    bool seen = false;
    uint32_t word = 0;
    for (const ButtonCap& b : caps_.inputButtons) {
        // Only buttons on the first capability's page and collection, and in this report,
        // contribute.
        if (b.usagePage != first.usagePage || b.linkCollection != first.linkCollection || b.reportId != id) continue;
        seen = true;
        for (uint32_t k = 0; k < b.count; ++k) {
            const int64_t field = extractField(payload, b.bitOffset + k * b.bitSize, b.bitSize, false);
            // An array slot holds a usage number, while bit k stands for usageMin + k; usage 3
            // sets bit 2 (value 4). Usages above 32 are dropped.
            const int64_t usage = b.isArray ? field : (field != 0 ? b.usageMin + k : 0);
            if (usage >= 1 && usage <= 32 && (!b.isArray || (usage >= b.usageMin && usage <= b.usageMax)))
                word |= 1u << (usage - 1);
        }
    }
    // The button word is replaced only when this report carries buttons, so an axis-only report
    // leaves the last buttons standing.
    if (seen) record[kButtonWord] = static_cast<int32_t>(word);
}

int HidDevice::setModes(bool translation, bool rotation, bool dominant) {
    // A device with at most two output usages is left alone, and the call reports success.
    if (caps_.maxOutputUsages <= 2 || caps_.outputButtons.empty()) return kOk;
    const ButtonCap& first = caps_.outputButtons.front();
    // At least one byte, so the identifier slot exists even when no output length was derived.
    std::vector<uint8_t> report(std::max<std::size_t>(caps_.outputReportLength, 1), 0);
    report[0] = first.reportId;
    const auto payload = std::span<uint8_t>(report).subspan(1);
    const std::array<std::pair<bool, uint16_t>, 3> wanted{{{translation, 75}, {rotation, 76}, {dominant, 77}}};
    // Each mode switched on sets its usage bit in every non-array output capability of the first
    // one's page and report that covers it; modes switched off leave their bits at 0.
    for (const auto& [on, usage] : wanted) {
        if (!on) continue;
        for (const ButtonCap& b : caps_.outputButtons) {
            if (b.usagePage != first.usagePage || b.reportId != first.reportId) continue;
            if (b.isArray || usage < b.usageMin || usage > b.usageMax) continue;
            insertField(payload, b.bitOffset + (usage - b.usageMin), 1, 1);
        }
    }
    return endpoint_->writeReport(report);
}

}  // namespace puck
