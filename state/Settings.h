// Reading the settings structure of Initialize into the module-wide state.
#pragma once

#include "state/ModuleState.h"
#include "qlx.h"

namespace tarnview {

// Reads, in this order, the preferences DataTypeBool, DataTypeInt32, DataTypeFloat, HttpPort,
// VrPort, TransportTimeout, FetchTimeout and Verbose (when settings has preferences), then mainpage_dir and
// resource_dir, then isdeployed. A missing field leaves its value as it was, except deployed,
// which is set only by a true logical scalar.
void applySettings(const qaArray* settings, ModuleState& state);

}  // namespace tarnview
