// The engine's own blocks: constant, function of time, table, scope; and the port data types.
#include "qlxengine.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace qlx::engine {

namespace {

struct TypeInfo {
    std::size_t size;
    qaClassID classId;
};

// dataTypeSize and dataTypeClass index this table directly by data type code, so entry i stands
// for code i.
constexpr std::array<TypeInfo, 9> kTypes{{{8, qaDOUBLE_CLASS},
                                          {4, qaSINGLE_CLASS},
                                          {1, qaINT8_CLASS},
                                          {1, qaUINT8_CLASS},
                                          {2, qaINT16_CLASS},
                                          {2, qaUINT16_CLASS},
                                          {4, qaINT32_CLASS},
                                          {4, qaUINT32_CLASS},
                                          {1, qaLOGICAL_CLASS}}};

// Each element is copied out with memcpy, so the signal buffer needs no alignment for T.
template <typename T>
void widen(const void* data, int width, double* out) {
    T value;
    for (int i = 0; i < width; ++i) {
        std::memcpy(&value, static_cast<const unsigned char*>(data) + sizeof(T) * static_cast<std::size_t>(i),
                    sizeof(T));
        out[i] = static_cast<double>(value);
    }
}

// Element values of a signal of any built-in type, as doubles.
void toDoubles(const void* data, int dataType, int width, double* out) {
    // Double is copied as it is; unknown type codes give zeros and the buffer is not read.
    switch (dataType) {
    case qlxTypeDouble: std::memcpy(out, data, sizeof(double) * static_cast<std::size_t>(width)); break;
    case qlxTypeSingle: widen<float>(data, width, out); break;
    case qlxTypeInt8: widen<int8_t>(data, width, out); break;
    case qlxTypeUint8: widen<uint8_t>(data, width, out); break;
    case qlxTypeInt16: widen<int16_t>(data, width, out); break;
    case qlxTypeUint16: widen<uint16_t>(data, width, out); break;
    case qlxTypeInt32: widen<int32_t>(data, width, out); break;
    case qlxTypeUint32: widen<uint32_t>(data, width, out); break;
    case qlxTypeBoolean: widen<uint8_t>(data, width, out); break;
    default: std::fill(out, out + width, 0.0);
    }
}

// Every output port made here carries doubles, whatever the input types are.
OutputPort doublePort(int width) {
    OutputPort port;
    port.width = width;
    port.dataType = qlxTypeDouble;
    return port;
}

}  // namespace

// Out-of-range codes, negative ones included, give size 0 here and qaUNKNOWN_CLASS below.
std::size_t dataTypeSize(int dataType) noexcept {
    return dataType >= 0 && dataType < static_cast<int>(kTypes.size()) ? kTypes[dataType].size : 0;
}

qaClassID dataTypeClass(int dataType) noexcept {
    return dataType >= 0 && dataType < static_cast<int>(kTypes.size()) ? kTypes[dataType].classId : qaUNKNOWN_CLASS;
}

Block::~Block() = default;

// at() throws std::out_of_range for a port that setup did not create.
void Block::setInputWidth(int port, int width) { inputs_.at(static_cast<std::size_t>(port)).width = width; }

void Block::setInputDataType(int port, int dataType) {
    inputs_.at(static_cast<std::size_t>(port)).dataType = dataType;
}

ConstantBlock::ConstantBlock(std::string name, std::vector<double> values)
    : Block(std::move(name)), values_(std::move(values)) {}

void ConstantBlock::setup() {
    // The port width is the number of constant values.
    outputs_ = {doublePort(static_cast<int>(values_.size()))};
    sampleTime_ = kInherited;
}

// The values are written once, at start.
void ConstantBlock::start() {
    std::memcpy(outputs_[0].data.data(), values_.data(), values_.size() * sizeof(double));
}

FunctionBlock::FunctionBlock(std::string name, int width, Function fn, double sampleTime)
    : Block(std::move(name)), width_(width), fn_(std::move(fn)) {
    sampleTime_ = sampleTime;
}

void FunctionBlock::setup() { outputs_ = {doublePort(width_)}; }

void FunctionBlock::computeOutputs(double time, int) {
    // fn_ gets the time and the output buffer to fill.
    fn_(time, reinterpret_cast<double*>(outputs_[0].data.data()));
}

TableBlock::TableBlock(std::string name, std::vector<double> times, std::vector<double> rowMajorValues, int width)
    : Block(std::move(name)), times_(std::move(times)), values_(std::move(rowMajorValues)), width_(width) {
    // Values are row-major, one row of width values per time: times {0, 1} with width 2 need 4
    // values. Equal neighbouring times pass the sortedness check.
    if (width_ <= 0 || times_.empty() || values_.size() != times_.size() * static_cast<std::size_t>(width_))
        throw HostError("QLX:blocktable", "Block '" + this->name() + "': the table needs one row of values per time.");
    if (!std::is_sorted(times_.begin(), times_.end()))
        throw HostError("QLX:blocktable", "Block '" + this->name() + "': the table's times must not decrease.");
}

void TableBlock::setup() {
    outputs_ = {doublePort(width_)};
    // Resetting the cursor lets a new run start from the first segment.
    cursor_ = 0;
}

void TableBlock::computeOutputs(double time, int) {
    auto* out = reinterpret_cast<double*>(outputs_[0].data.data());
    const std::size_t w = static_cast<std::size_t>(width_);
    // Before the first time, or with a single row, the output holds the first row.
    if (time <= times_.front() || times_.size() == 1) {
        std::copy_n(values_.begin(), w, out);
        return;
    }
    if (time >= times_.back()) {
        std::copy_n(values_.end() - static_cast<std::ptrdiff_t>(w), w, out);
        return;
    }
    // Time mostly moves forward: walk on from where the last step ended.
    if (cursor_ >= times_.size() - 1 || times_[cursor_] > time) cursor_ = 0;
    while (times_[cursor_ + 1] < time) ++cursor_;
    // The walk stops before the last time because here time < times_.back(). Example: times {0, 1,
    // 3} at time 2 leave cursor 1, so t0 = 1, t1 = 3 and f = 0.5, the midpoint of rows 1 and 2.
    const double t0 = times_[cursor_], t1 = times_[cursor_ + 1];
    // Equal neighbouring times give f = 1 and take the later row, with no division by zero.
    const double f = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0;
    for (std::size_t i = 0; i < w; ++i) {
        const double a = values_[cursor_ * w + i], b = values_[(cursor_ + 1) * w + i];
        out[i] = a + f * (b - a);
    }
}

ScopeBlock::ScopeBlock(std::string name, double sampleTime) : Block(std::move(name)) { sampleTime_ = sampleTime; }

// One input port; its width and type are set through setInputWidth and setInputDataType.
void ScopeBlock::setup() { inputs_ = {InputPort{}}; }

void ScopeBlock::start() {
    times_.clear();
    values_.clear();
}

// Each step appends the time and width values as doubles, so values_ holds one row per recorded
// time: three steps of width 2 give 6 entries.
void ScopeBlock::computeOutputs(double time, int) {
    const InputPort& in = inputs_[0];
    times_.push_back(time);
    const std::size_t at = values_.size();
    values_.resize(at + static_cast<std::size_t>(in.width));
    toDoubles(in.signal, in.dataType, in.width, values_.data() + at);
}

}  // namespace qlx::engine
