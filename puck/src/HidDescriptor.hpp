// Our own reader of HID report descriptors: it turns the descriptor bytes into the value and
// button capabilities the device layer decodes reports with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace puck {

struct ValueCap {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t linkCollection = 0;
    uint8_t reportId = 0;
    uint32_t bitOffset = 0;  // from the first bit after the report identifier byte
    uint32_t bitSize = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
};

struct ButtonCap {
    uint16_t usagePage = 0;
    uint16_t usageMin = 0;
    uint16_t usageMax = 0;
    uint16_t linkCollection = 0;
    uint8_t reportId = 0;
    uint32_t bitOffset = 0;
    uint32_t bitSize = 1;   // 1 for on/off bits; the slot size of an array of usages
    uint32_t count = 0;     // bits, or slots of an array
    bool isArray = false;
};

struct ReportCaps {
    bool usesReportIds = false;
    std::size_t inputReportLength = 0;   // bytes as read, the identifier byte included when reports are numbered
    std::size_t outputReportLength = 0;  // bytes as written, always led by the identifier byte
    // Value capabilities are listed last-declared first; the decoding of reports relies on it.
    std::vector<ValueCap> inputValues;
    std::vector<ButtonCap> inputButtons;
    std::vector<ButtonCap> outputButtons;
    std::size_t maxInputUsages = 0;   // the most buttons that can be reported pressed at once
    std::size_t maxOutputUsages = 0;
};

// The capabilities of a descriptor; nothing for a malformed one (truncated items, unbalanced
// collections or push/pop, absurd sizes).
std::optional<ReportCaps> parseReportDescriptor(std::span<const uint8_t> descriptor);

// The field value at bitOffset/bitSize in a report's payload (after the identifier byte), sign
// extended when signedValue; 0 when the field lies beyond the payload.
int64_t extractField(std::span<const uint8_t> payload, uint32_t bitOffset, uint32_t bitSize, bool signedValue) noexcept;
// Writes value into the field; fields beyond the payload are left alone.
void insertField(std::span<uint8_t> payload, uint32_t bitOffset, uint32_t bitSize, uint32_t value) noexcept;

}  // namespace puck
