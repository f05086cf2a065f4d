// The scene-link block: input ports write fields of an open world, output ports read its eventOuts.
#pragma once

#include "qlxblock.h"
#include "state/ModuleState.h"

#include <cstddef>
#include <cstdint>

namespace tarnview::scenelink {

// How the block redraws the viewers after a step (the DrawNow pass, which lives above this layer).
using RedrawAll = void (*)(ModuleState& state);
// Reads a figure's current 3-D area into buffer, bottom row first, three bytes a pixel; size is the
// buffer's size in bytes (the viewer's read-back, which also lives above this layer).
using ReadFrame = bool (*)(Figure& figure, std::uint8_t* buffer, std::size_t& size);

// What a step needs from the layers above the block.
struct StepServices {
    RedrawAll redraw = nullptr;
    ReadFrame readFrame = nullptr;
};

void initializeSizes(qlxBlockRecord* record, ModuleState& state);
void setInputPortDataType(qlxBlockRecord* record, int port, intptr_t dataType);
void initSampleTimes(qlxBlockRecord* record);
void start(qlxBlockRecord* record, ModuleState& state);
void outputs(qlxBlockRecord* record, int task, ModuleState& state, const StepServices& services);
void finish(qlxBlockRecord* record, ModuleState& state);

}  // namespace tarnview::scenelink
