// The dispatch table of method calls.
#include "block/protocol/MethodDispatch.h"

#include "block/protocol/BlockErrors.h"

#include <array>
#include <cmath>

namespace blockgate {

namespace {

// Used for unknown flags, for flag 118 on a block without process parameters, and for rows that
// give no message of their own.
constexpr const char* kInvalidFlag = "Invalid flag encountered in dynarc";

// The port index a method acts on is read from the record's sizes, not from the call.
int port(const qlxBlockRecord* r) { return r->sizes[qlxSizeCallArgument]; }
// Gives 0 when the record has no run info.
intptr_t info(const qlxBlockRecord* r) { return r->runInfo != nullptr ? r->runInfo->infoArgument : 0; }
bool dimensionMode(const qlxBlockRecord* r) { return (r->sizes[qlxSizePortMode] & qlxPortModeDimensions) != 0; }
const qlxDimensionInfo* dimensionArgument(const qlxBlockRecord* r) {
    return r->runInfo != nullptr ? r->runInfo->dimensionInfo : nullptr;
}

// Each pointer-to-member instantiation is its own function, so one table row names one slot. An
// empty slot answers false, and runMethod then stores that row's message.
template <qlxRecordMethod qlxBlockRecord::*Slot>
bool recordSlot(const BlockDefinition&, qlxBlockRecord* r) {
    if (r->*Slot == nullptr) return false;
    (r->*Slot)(r);
    return true;
}

template <qlxPortMethod qlxBlockRecord::*Slot>
bool portSlot(const BlockDefinition&, qlxBlockRecord* r) {
    if (r->*Slot == nullptr) return false;
    (r->*Slot)(r, port(r), info(r));
    return true;
}

// Flags 115/116 run only when the record is not in dimension mode, and 126/127 only when it is.
// Both pairs call the same width slot, passing either the info argument or the dimension-info
// pointer cast to intptr_t. For example, flag 115 on a dimension-mode record answers false and
// stores "Unexpected call to mdlSetInputPortWidth".
template <qlxPortMethod qlxBlockRecord::*Slot, bool DimensionMode>
bool sizeSlot(const BlockDefinition&, qlxBlockRecord* r) {
    if (dimensionMode(r) != DimensionMode || r->*Slot == nullptr) return false;
    (r->*Slot)(r, port(r), DimensionMode ? reinterpret_cast<intptr_t>(dimensionArgument(r)) : info(r));
    return true;
}

template <qlxPortTimeMethod qlxBlockRecord::*Slot>
bool timeSlot(const BlockDefinition&, qlxBlockRecord* r) {
    if (r->*Slot == nullptr) return false;
    // Time and offset fall back to 0.0 when there is no run info.
    const double time = r->runInfo != nullptr ? r->runInfo->sampleTimeArgument : 0.0;
    const double offset = r->runInfo != nullptr ? r->runInfo->offsetArgument : 0.0;
    (r->*Slot)(r, port(r), time, offset);
    return true;
}

template <qlxRecordMethod qlxBlockExtMethods::*Slot>
bool extRecordSlot(const BlockDefinition&, qlxBlockRecord* r) {
    // A record without extension methods counts as an empty slot.
    if (r->extMethods == nullptr || r->extMethods->*Slot == nullptr) return false;
    (r->extMethods->*Slot)(r);
    return true;
}

bool extFrameData(const BlockDefinition&, qlxBlockRecord* r) {
    if (r->extMethods == nullptr || r->extMethods->setInputPortFrameData == nullptr) return false;
    r->extMethods->setInputPortFrameData(r, port(r), info(r));
    return true;
}

bool extPropagationPass(const BlockDefinition&, qlxBlockRecord* r) {
    if (r->extMethods == nullptr || r->extMethods->initializePropagationPass == nullptr) return false;
    r->extMethods->initializePropagationPass(r, port(r));
    return true;
}

// The own* functions call the BlockDefinition's methods. They skip an empty method and always
// answer true, which is why their rows carry no message.
bool ownInitSampleTimes(const BlockDefinition& b, qlxBlockRecord* r) {
    if (b.initSampleTimes != nullptr) b.initSampleTimes(r);
    return true;
}
bool ownTimeOfNextVarHit(const BlockDefinition&, qlxBlockRecord* r) {
    timeOfNextVarHitStub(r);
    return true;
}
bool ownOutputs(const BlockDefinition& b, qlxBlockRecord* r) {
    // Port -2 passes through as it is; any other port becomes 0. For example, port 5 calls
    // outputs(r, 0).
    if (b.outputs != nullptr) b.outputs(r, port(r) == -2 ? -2 : 0);
    return true;
}
bool ownFinish(const BlockDefinition& b, qlxBlockRecord* r) {
    if (b.finish != nullptr) b.finish(r);
    return true;
}
bool ownZeroCrossings(const BlockDefinition&, qlxBlockRecord* r) {
    zeroCrossingsStub(r);
    return true;
}
// Start runs the module's own method, but only on a record whose start slot was filled.
bool ownStart(const BlockDefinition& b, qlxBlockRecord* r) {
    // The check is on the record's slot, not on b.start. A record with an empty start slot gets
    // "Unexpected call to mdlStart", while a filled slot with an empty b.start succeeds and does
    // nothing.
    if (r->start == nullptr) return false;
    if (b.start != nullptr) b.start(r);
    return true;
}
bool processParameters(const BlockDefinition& b, qlxBlockRecord* r) {
    // A block declared without process parameters answers flag 118 as if the flag were unknown.
    if (!b.hasProcessParameters) {
        setError(r, kInvalidFlag);
        return true;
    }
    return recordSlot<&qlxBlockRecord::processParameters>(b, r);
}

// Flags missing from the table, such as 102 or 105, match no row and store kInvalidFlag.
constexpr std::array kRows{
    MethodRow{101, &ownInitSampleTimes, nullptr},
    MethodRow{103, &ownTimeOfNextVarHit, nullptr},
    MethodRow{104, &ownOutputs, nullptr},
    MethodRow{107, &ownFinish, nullptr},
    MethodRow{108, &ownZeroCrossings, nullptr},
    MethodRow{111, &recordSlot<&qlxBlockRecord::setWorkWidths>, "Unexpected call to mdlSetWorkWidths"},
    MethodRow{112, &recordSlot<&qlxBlockRecord::checkParameters>, "Unexpected call to mdlCheckParameters"},
    MethodRow{113, &portSlot<&qlxBlockRecord::setInputPortDataType>, "Unexpected call to mdlSetInputPortDataType"},
    MethodRow{114, &portSlot<&qlxBlockRecord::setOutputPortDataType>, "Unexpected call to mdlSetOutputPortDataType"},
    MethodRow{115, &sizeSlot<&qlxBlockRecord::setInputPortWidth, false>, "Unexpected call to mdlSetInputPortWidth"},
    MethodRow{116, &sizeSlot<&qlxBlockRecord::setOutputPortWidth, false>, "Unexpected call to mdlSetOutputPortWidth"},
    MethodRow{117, &ownStart, "Unexpected call to mdlStart"},
    MethodRow{118, &processParameters, "Unexpected call to mdlProcessParameters"},
    MethodRow{120, &portSlot<&qlxBlockRecord::setInputPortComplexSignal>,
              "Unexpected call to mdlSetInputPortComplexSignal"},
    MethodRow{121, &portSlot<&qlxBlockRecord::setOutputPortComplexSignal>,
              "Unexpected call to mdlSetOutputPortComplexSignal"},
    MethodRow{122, &timeSlot<&qlxBlockRecord::setInputPortSampleTime>, "Unexpected call to mdlSetInputPortSampleTime"},
    MethodRow{123, &timeSlot<&qlxBlockRecord::setOutputPortSampleTime>,
              "Unexpected call to mdlSetOutputPortSampleTime"},
    MethodRow{126, &sizeSlot<&qlxBlockRecord::setInputPortWidth, true>,
              "Unexpected call to mdlSetInputPortDimensionInfo"},
    MethodRow{127, &sizeSlot<&qlxBlockRecord::setOutputPortWidth, true>,
              "Unexpected call to mdlSetOutputPortDimensionInfo"},
    MethodRow{128, &extFrameData, "Unexpected call to mdlSetInputPortFrameData"},
    MethodRow{131, &extRecordSlot<&qlxBlockExtMethods::setDefaultPortDimensionInfo>,
              "Unexpected call to mdlSetDefaultPortDimensionInfo"},
    MethodRow{132, &extRecordSlot<&qlxBlockExtMethods::setDefaultPortDataTypes>,
              "Unexpected call to mdlSetDefaultPortDataTypes"},
    MethodRow{133, &extRecordSlot<&qlxBlockExtMethods::setDefaultPortComplexSignals>,
              "Unexpected call to mdlSetDefaultPortComplexSignals"},
    MethodRow{142, &extPropagationPass, "Unexpected call to mdlInitializePropagationPass"},
};

// Evaluated at compile time, so a duplicate or out-of-order row stops the build. runMethod scans
// the rows linearly and does not itself rely on the order.
constexpr bool rowsAscend() {
    for (std::size_t i = 1; i < kRows.size(); ++i)
        if (kRows[i - 1].flag >= kRows[i].flag) return false;
    return true;
}
static_assert(rowsAscend(), "method rows must be unique and in flag order");

}  // namespace

std::span<const MethodRow> methodRows() noexcept { return kRows; }

void runMethod(const BlockDefinition& block, qlxBlockRecord* record, int flag) {
    // A null record is ignored without any error.
    if (record == nullptr) return;
    for (const MethodRow& row : kRows) {
        if (row.flag != flag) continue;
        // Flags are unique, so the first match is the only one; the return stops the fallback
        // error below.
        if (!row.run(block, record)) setError(record, row.absentMessage != nullptr ? row.absentMessage : kInvalidFlag);
        return;
    }
    setError(record, kInvalidFlag);
}

void methodCall(const BlockDefinition& block, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    if (plhs == nullptr) return;
    // plhs[1] carries the record's address, not an array; a null entry ends the call.
    auto* record = reinterpret_cast<qlxBlockRecord*>(plhs[1]);
    if (record == nullptr) return;
    // With fewer than 4 right-hand arguments the flag is 0. Flag 0 matches no row, so the record
    // gets kInvalidFlag.
    const double value = nrhs >= 4 && prhs != nullptr ? qaGetScalar(prhs[3]) : 0.0;
    // The 1e9 bound keeps the int conversion defined; NaN, infinities and larger values become 0.
    // The cast truncates toward zero, so 104.7 runs flag 104.
    const int flag = std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : 0;
    runMethod(block, record, flag);
}

}  // namespace blockgate
