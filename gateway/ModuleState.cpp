// ModuleState: the one shared instance and its renewal across unload and reload.
#include "gateway/ModuleState.h"

#include <optional>

namespace tarnview {

namespace {

std::optional<ModuleState>& slot() {
    static std::optional<ModuleState> state;
    return state;
}

}  // namespace

ModuleState& ModuleState::instance() {
    auto& state = slot();
    if (!state) state.emplace();
    return *state;
}

void ModuleState::discardInstance() noexcept { slot().reset(); }

}  // namespace tarnview
