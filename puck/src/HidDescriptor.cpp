/*
 * Parses HID report descriptor bytes item by item into value and button capabilities. Global state
 * carries over between items and can be pushed and popped. Local usages apply only to the next
 * main item, and collections are tracked on a stack. Input and output fields advance a separate
 * bit offset per report identifier, and each non-constant field becomes capabilities at that
 * offset. After the last item the parse checks balance, requires at least one capability, reverses
 * the value list and derives report lengths. extractField and insertField read and write the
 * little-endian bit fields those capabilities describe.
 */
#include "HidDescriptor.hpp"

#include <algorithm>
#include <array>
#include <map>

namespace puck {

namespace {

// Limits that make the parse fail when exceeded, so a hostile or broken descriptor cannot grow the
// tables without bound.
constexpr std::size_t kMaxStack = 16;
constexpr uint32_t kMaxFieldBits = 32;
constexpr uint32_t kMaxReportCount = 4096;
constexpr std::size_t kMaxUsages = 1024;
constexpr std::size_t kMaxCaps = 4096;

struct Globals {
    uint16_t usagePage = 0;
    int32_t logicalMin = 0, logicalMax = 0, physicalMin = 0, physicalMax = 0;
    uint32_t reportSize = 0, reportCount = 0;
    uint8_t reportId = 0;
};

struct Locals {
    std::vector<uint32_t> usages;  // high 16 bits: a page given with the usage
    std::optional<uint32_t> usageMin, usageMax;
    void clear() {
        usages.clear();
        usageMin.reset();
        usageMax.reset();
    }
};

enum class Kind { Input, Output };

// Little-endian: data bytes 0x34 0x12 give 0x1234, and an item without data gives 0.
uint32_t unsignedData(std::span<const uint8_t> data) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < data.size(); ++i) v |= static_cast<uint32_t>(data[i]) << (8 * i);
    return v;
}

// Sign depends on the item size: one byte 0xFF is -1, while two bytes 0xFF 0x00 are 255.
int32_t signedData(std::span<const uint8_t> data) {
    const uint32_t v = unsignedData(data);
    if (data.size() == 1) return static_cast<int8_t>(v);
    if (data.size() == 2) return static_cast<int16_t>(v);
    return static_cast<int32_t>(v);
}

class Parser {
public:
    std::optional<ReportCaps> run(std::span<const uint8_t> d) {
        std::size_t i = 0;
        while (i < d.size()) {
            const uint8_t prefix = d[i];
            // A long item's second byte gives its data size and the third its tag; both must lie
            // inside the descriptor before the data length is checked.
            if (prefix == 0xFE) {  // long item: skipped whole
                if (i + 2 >= d.size()) return std::nullopt;
                const std::size_t size = d[i + 1];
                if (i + 3 + size > d.size()) return std::nullopt;
                i += 3 + size;
                continue;
            }
            // The low two bits code the data size and the next two the item type, with the tag
            // above them: prefix 0x95 is size 1, type 1 (global), tag 9 (report count).
            static constexpr std::array<std::size_t, 4> sizes{0, 1, 2, 4};
            const std::size_t size = sizes[prefix & 3];
            if (i + 1 + size > d.size()) return std::nullopt;
            if (!item(prefix >> 4, (prefix >> 2) & 3, d.subspan(i + 1, size))) return std::nullopt;
            i += 1 + size;
        }
        // An open collection or an unpopped push at the end counts as a truncated descriptor.
        if (!collections_.empty() || stack_.size() != 0) return std::nullopt;
        if (caps_.inputValues.empty() && caps_.inputButtons.empty() && caps_.outputButtons.empty()) return std::nullopt;
        // Reversed so the last-declared value comes first, the order the device decoding indexes
        // into.
        std::reverse(caps_.inputValues.begin(), caps_.inputValues.end());
        caps_.inputReportLength = length(inputBits_, false);
        caps_.outputReportLength = length(outputBits_, true);
        return caps_;
    }

private:
    // hidraw hands input reports over with their identifier byte only when the device numbers
    // its reports; output reports always start with one (0 when unnumbered).
    std::size_t length(const std::map<uint8_t, uint32_t>& bits, bool alwaysIdentifier) const {
        uint32_t most = 0;
        for (const auto& [id, n] : bits) most = std::max(most, n);
        if (most == 0) return 0;
        // Each report identifier has its own bit count, and the longest decides: 50 input bits
        // give 7 bytes, or 8 when reports are numbered; no fields at all give 0.
        return (caps_.usesReportIds || alwaysIdentifier ? 1 : 0) + (most + 7) / 8;
    }

    bool item(int tag, int type, std::span<const uint8_t> data) {
        switch (type) {
        case 0: return mainItem(tag, data);
        case 1: return globalItem(tag, data);
        case 2: return localItem(tag, data);
        default: return true;  // reserved item type: nothing we use
        }
    }

    bool globalItem(int tag, std::span<const uint8_t> data) {
        switch (tag) {
        case 0: g_.usagePage = static_cast<uint16_t>(unsignedData(data)); break;
        case 1: g_.logicalMin = signedData(data); break;
        // Read unsigned when the minimum is not negative and the item is shorter than four bytes,
        // so min 0 with the max byte 0xFF gives 255, not -1.
        case 2: g_.logicalMax = data.size() == 4 || g_.logicalMin < 0 ? signedData(data) : static_cast<int32_t>(unsignedData(data)); break;
        case 3: g_.physicalMin = signedData(data); break;
        case 4: g_.physicalMax = data.size() == 4 || g_.physicalMin < 0 ? signedData(data) : static_cast<int32_t>(unsignedData(data)); break;
        case 7: g_.reportSize = unsignedData(data); break;
        case 8:
            g_.reportId = static_cast<uint8_t>(unsignedData(data));
            // Report identifier 0 is reserved, so declaring it fails the descriptor.
            if (g_.reportId == 0) return false;
            caps_.usesReportIds = true;
            break;
        case 9: g_.reportCount = unsignedData(data); break;
        case 10:
            if (stack_.size() >= kMaxStack) return false;
            stack_.push_back(g_);
            break;
        case 11:
            if (stack_.empty()) return false;
            g_ = stack_.back();
            stack_.pop_back();
            break;
        default: break;  // unit, exponent: not needed
        }
        return true;
    }

    bool localItem(int tag, std::span<const uint8_t> data) {
        const uint32_t v = unsignedData(data);
        // Only the low 16 bits are kept, both for single usages and for range bounds.
        const uint32_t withPage = v & 0xFFFF;  // a page given with a four-byte usage is not needed
        switch (tag) {
        case 0:
            if (l_.usages.size() >= kMaxUsages) return false;
            l_.usages.push_back(withPage);
            break;
        case 1: l_.usageMin = withPage; break;
        case 2: l_.usageMax = withPage; break;
        default: break;
        }
        return true;
    }

    bool mainItem(int tag, std::span<const uint8_t> data) {
        const uint32_t flags = unsignedData(data);
        switch (tag) {
        case 8:
            if (!field(Kind::Input, flags)) return false;
            break;
        case 9:
            if (!field(Kind::Output, flags)) return false;
            break;
        case 11: break;  // feature reports are not used
        case 10:
            // Collections are numbered in the order they open, from 1, and 0 stands for outside
            // any collection.
            if (collections_.size() >= 64) return false;
            collections_.push_back(++collectionCount_);
            break;
        case 12:
            if (collections_.empty()) return false;
            collections_.pop_back();
            break;
        // An unknown main item tag fails the whole descriptor.
        default: return false;
        }
        // Local items belong only to the main item just read, collections included, so the next
        // field starts without usages.
        l_.clear();
        return true;
    }

    uint16_t currentCollection() const { return collections_.empty() ? 0 : collections_.back(); }

    bool field(Kind kind, uint32_t flags) {
        // A count of zero declares no field and adds no bits.
        if (g_.reportCount == 0) return true;
        if (g_.reportSize == 0 || g_.reportSize > kMaxFieldBits || g_.reportCount > kMaxReportCount) return false;
        auto& bitsById = kind == Kind::Input ? inputBits_ : outputBits_;
        // Each direction keeps an offset per report identifier; a new identifier starts at bit 0.
        uint32_t& offset = bitsById[g_.reportId];
        const uint32_t total = g_.reportSize * g_.reportCount;
        // The fields of one report may take at most 4096 bytes.
        if (offset + total > 8 * 4096) return false;
        const bool constant = (flags & 1) != 0;
        const bool variable = (flags & 2) != 0;
        // Constant fields are padding: they advance the offset but yield no capability.
        if (constant) {
            offset += total;
            return true;
        }
        if (caps_.inputValues.size() + caps_.inputButtons.size() + caps_.outputButtons.size() > kMaxCaps) return false;
        // Usage page 9 (buttons), any output field, or a one-bit field ranging 0 to 1 counts as
        // button-like.
        const bool onOff = g_.reportSize == 1 && g_.logicalMin == 0 && g_.logicalMax == 1;
        const bool buttonLike = g_.usagePage == 0x09 || (kind == Kind::Output) || onOff;
        // Gives the usage of the k-th field: the k-th listed usage, with the last one repeated
        // when fewer are listed, else usageMin plus k capped at usageMax, else 0. Usages 0x30 and
        // 0x31 with count 3 give 0x30, 0x31 and 0x31.
        auto usageAt = [&](uint32_t k) -> uint16_t {
            if (!l_.usages.empty()) return static_cast<uint16_t>(l_.usages[std::min<std::size_t>(k, l_.usages.size() - 1)]);
            if (l_.usageMin && l_.usageMax) return static_cast<uint16_t>(std::min(*l_.usageMin + k, *l_.usageMax));
            return 0;
        };
        // One capability covers all slots, and each slot holds a usage number rather than an
        // on/off bit.
        if (!variable) {  // an array of usage slots
            ButtonCap b;
            b.usagePage = g_.usagePage;
            b.usageMin = static_cast<uint16_t>(l_.usageMin.value_or(l_.usages.empty() ? 0 : l_.usages.front()));
            b.usageMax = static_cast<uint16_t>(l_.usageMax.value_or(l_.usages.empty() ? 0 : l_.usages.back()));
            b.linkCollection = currentCollection();
            b.reportId = g_.reportId;
            b.bitOffset = offset;
            b.bitSize = g_.reportSize;
            b.count = g_.reportCount;
            b.isArray = true;
            add(kind, b);
        } else if (buttonLike && g_.reportSize == 1) {
            ButtonCap b;
            b.usagePage = g_.usagePage;
            b.usageMin = usageAt(0);
            b.usageMax = usageAt(g_.reportCount - 1);
            b.linkCollection = currentCollection();
            b.reportId = g_.reportId;
            b.bitOffset = offset;
            b.count = g_.reportCount;
            add(kind, b);
        } else if (kind == Kind::Input) {
            // Each variable input field becomes its own value: six 16-bit axes starting at bit 0
            // sit at offsets 0, 16, 32, 48, 64 and 80.
            for (uint32_t k = 0; k < g_.reportCount; ++k) {
                ValueCap v;
                v.usagePage = g_.usagePage;
                v.usage = usageAt(k);
                v.linkCollection = currentCollection();
                v.reportId = g_.reportId;
                v.bitOffset = offset + k * g_.reportSize;
                v.bitSize = g_.reportSize;
                v.logicalMin = g_.logicalMin;
                v.logicalMax = g_.logicalMax;
                v.physicalMin = g_.physicalMin;
                v.physicalMax = g_.physicalMax;
                caps_.inputValues.push_back(v);
            }
        }
        offset += total;
        return true;
    }

    // The usage totals grow by the field count: eight one-bit buttons add 8, as does an array of 8
    // slots.
    void add(Kind kind, const ButtonCap& b) {
        if (kind == Kind::Input) {
            caps_.inputButtons.push_back(b);
            caps_.maxInputUsages += b.count;
        } else {
            caps_.outputButtons.push_back(b);
            caps_.maxOutputUsages += b.count;
        }
    }

    Globals g_;
    Locals l_;
    std::vector<Globals> stack_;
    std::vector<uint16_t> collections_;
    uint16_t collectionCount_ = 0;
    std::map<uint8_t, uint32_t> inputBits_, outputBits_;
    ReportCaps caps_;
};

}  // namespace

std::optional<ReportCaps> parseReportDescriptor(std::span<const uint8_t> descriptor) {
    // Empty or over-long descriptors are rejected before parsing; a fresh Parser on each call
    // keeps no state between descriptors.
    if (descriptor.empty() || descriptor.size() > 4096) return std::nullopt;
    return Parser().run(descriptor);
}

int64_t extractField(std::span<const uint8_t> payload, uint32_t bitOffset, uint32_t bitSize, bool signedValue) noexcept {
    // Reads bits least significant first across bytes; the bound rounds up to whole bytes, so
    // offset 4 and size 8 need 2 bytes of payload.
    if (bitSize == 0 || bitSize > 32 || (static_cast<uint64_t>(bitOffset) + bitSize + 7) / 8 > payload.size()) return 0;
    uint64_t v = 0;
    for (uint32_t b = 0; b < bitSize; ++b) {
        const uint32_t bit = bitOffset + b;
        if ((payload[bit / 8] >> (bit % 8)) & 1u) v |= uint64_t{1} << b;
    }
    // Sign extension from the top bit of the field: a 12-bit 0xFFF gives 4095 - 4096 = -1.
    if (signedValue && ((v >> (bitSize - 1)) & 1u)) return static_cast<int64_t>(v) - (int64_t{1} << bitSize);
    return static_cast<int64_t>(v);
}

void insertField(std::span<uint8_t> payload, uint32_t bitOffset, uint32_t bitSize, uint32_t value) noexcept {
    // Same bounds as extractField; each bit is set or cleared on its own, so neighbouring fields
    // in a shared byte keep their bits.
    if (bitSize == 0 || bitSize > 32 || (static_cast<uint64_t>(bitOffset) + bitSize + 7) / 8 > payload.size()) return;
    for (uint32_t b = 0; b < bitSize; ++b) {
        const uint32_t bit = bitOffset + b;
        const auto mask = static_cast<uint8_t>(1u << (bit % 8));
        if ((value >> b) & 1u)
            payload[bit / 8] |= mask;
        else
            payload[bit / 8] &= static_cast<uint8_t>(~mask);
    }
}

}  // namespace puck
