// Storing a block's error status where the host reads it: on the root record.
#pragma once

#include "qlxblock.h"

namespace blockgate {

// Clears the no-error bit of the root's run flags and stores message (which must outlive the call)
// as the root's error status.
void setError(qlxBlockRecord* record, const char* message) noexcept;

// The stubs every block gets for what it does not do.
void zeroCrossingsStub(qlxBlockRecord* record);
void timeOfNextVarHitStub(qlxBlockRecord* record);

}  // namespace blockgate
