// Error status and the stub methods.
#include "block/protocol/BlockErrors.h"

namespace blockgate {

// A null record is ignored. The status goes on the root, or on the record itself when it has no
// root. Only the pointer is stored, so message must stay valid.
void setError(qlxBlockRecord* record, const char* message) noexcept {
    if (record == nullptr) return;
    qlxBlockRecord* root = record->root != nullptr ? record->root : record;
    if (root->runInfo != nullptr) root->runInfo->flags &= ~static_cast<uint32_t>(qlxRunFlagNoError);
    root->errorStatus = message;
}

void zeroCrossingsStub(qlxBlockRecord* record) {
    setError(record,
             "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS and have a mdlZeroCrossings "
             "routine");
}

void timeOfNextVarHitStub(qlxBlockRecord* record) {
    setError(record,
             "To have a variable sample time, you must define MDL_GET_TIME_OF_NEXT_VAR_HIT and add a "
             "mdlGetTimeOfNextVarHit routine");
}

}  // namespace blockgate
