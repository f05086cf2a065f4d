// The scene-link block: input ports write fields of an open world, output ports read its eventOuts.
#pragma once

#include "qlxblock.h"
#include "state/ModuleState.h"

namespace tarnview::scenelink {

// How the block redraws the viewers after a step (the DrawNow pass, which lives above this layer).
using RedrawAll = void (*)(ModuleState& state);

void initializeSizes(qlxBlockRecord* record, ModuleState& state);
void setInputPortDataType(qlxBlockRecord* record, int port, intptr_t dataType);
void initSampleTimes(qlxBlockRecord* record);
void start(qlxBlockRecord* record, ModuleState& state);
void outputs(qlxBlockRecord* record, int task, ModuleState& state, RedrawAll redraw);
void finish(qlxBlockRecord* record, ModuleState& state);

}  // namespace tarnview::scenelink
