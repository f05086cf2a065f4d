// The lifecycle's rows of tarnview's command table: starting, stopping and a background pass at once.
#pragma once

#include "gateway/LifecycleCommands.h"
#include "state/Command.h"

#include <array>

namespace tarnview {

inline constexpr std::array<Command, 3> lifecycleCommandRows{{
    {"Initialize", "?", 0, &initialize},
    {"Cleanup", "", 0, &cleanup},
    {"DrawNow", nullptr, 0, &drawNow},
}};

}  // namespace tarnview
