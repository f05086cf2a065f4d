// Port-access guards: what a block uses instead of touching port records directly.
#pragma once

#include "qlxblock.h"

namespace blockgate {

// The input signal of port (0-based); nullptr, with a "Fatal Error" dialog, when the port is out of
// range or has no signal.
const void* inputSignal(qlxBlockRecord* record, int port);

// Sets the direct-feedthrough flag of port; out of range shows the dialog and changes nothing.
void setDirectFeedthrough(qlxBlockRecord* record, int port, int flag);

}  // namespace blockgate
