// The lifecycle's rows of tarnview's command table: starting, stopping, a background pass at once, and
// making a figure (which ends with a background pass).
#pragma once

#include "gateway/LifecycleCommands.h"
#include "state/Command.h"

#include <array>

namespace tarnview {

inline constexpr std::array<Command, 4> lifecycleCommandRows{{
    {"Initialize", "?", 0, &initialize},
    {"Cleanup", "", 0, &cleanup},
    {"DrawNow", nullptr, 0, &drawNow},
    {"LMT3ViewScene", "ddd", 1, &lmt3ViewScene},
}};

}  // namespace tarnview
