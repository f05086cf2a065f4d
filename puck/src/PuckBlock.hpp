// The "pucklink" block: a 3-D mouse as speeds, an integrated position or an integrated viewpoint,
// and twelve buttons.
#pragma once

#include "block/protocol/BlockDefinition.h"

namespace puck {

const blockgate::BlockDefinition& puckBlock() noexcept;

}  // namespace puck
