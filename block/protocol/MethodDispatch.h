// The method-call side of the block gateway: flags 101 to 142 to block methods.
#pragma once

#include "block/protocol/BlockDefinition.h"

#include <span>

namespace blockgate {

// One row of the dispatch table. run answers false when the slot it calls is empty; the row's
// message is then stored as the error (rows without a message never answer false).
struct MethodRow {
    int flag;
    bool (*run)(const BlockDefinition& block, qlxBlockRecord* record);
    const char* absentMessage;
};

// The rows, in flag order.
std::span<const MethodRow> methodRows() noexcept;

// Runs the method of flag on record; an absent method and an unknown flag store their error.
void runMethod(const BlockDefinition& block, qlxBlockRecord* record, int flag);

// The entry of a method call: the record comes in plhs[1], the flag as the first element of
// prhs[3], truncated. Never raises.
void methodCall(const BlockDefinition& block, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

}  // namespace blockgate
