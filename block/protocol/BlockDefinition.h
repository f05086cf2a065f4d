// BlockDefinition: what a module tells the shared block gateway about the block it carries.
#pragma once

#include "qlxblock.h"

namespace blockgate {

struct BlockDefinition {
    const char* functionName;  // the block function name; also the model name a host record must carry
    int leastSizesRhs;         // the fewest right-hand arguments of a sizes call
    bool hasProcessParameters; // whether flag 118 runs slot 119
    // The module's own methods, called directly by their flags.
    qlxRecordMethod initializeSizes;
    qlxRecordMethod initSampleTimes;
    qlxOutputsMethod outputs;
    qlxRecordMethod start;
    qlxRecordMethod finish;
    // Stores the block's methods into the slots of a record the host passed to the sizes call.
    void (*installMethods)(qlxBlockRecord* record);
};

}  // namespace blockgate
