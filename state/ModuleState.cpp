// ModuleState: the one shared instance and its renewal across unload and reload.
#include "state/ModuleState.h"

#include <cstddef>
#include <new>

namespace tarnview {

namespace {

// The state ends only when the host unloads the module (discardInstance), never at process exit:
// by then the libraries the Worlds and servers use may have torn down their own statics. The slot
// is trivially destructible, so exit runs nothing of it; what it holds stays reachable.
class StateSlot {
public:
    ModuleState& get() {
        if (!alive_) {
            ::new (static_cast<void*>(storage_)) ModuleState();
            alive_ = true;
        }
        return *std::launder(reinterpret_cast<ModuleState*>(storage_));
    }

    // Worlds and servers go first, while the rest of the state they might look at is intact;
    // the slot counts as alive until the state is gone, so nothing is made over it meanwhile.
    void discard() noexcept {
        if (!alive_) return;
        ModuleState& state = *std::launder(reinterpret_cast<ModuleState*>(storage_));
        state.worlds.clear();
        state.httpServer.reset();
        state.vrpServer.reset();
        state.~ModuleState();
        alive_ = false;
    }

private:
    alignas(ModuleState) std::byte storage_[sizeof(ModuleState)];
    bool alive_ = false;
};

StateSlot slot;

}  // namespace

ModuleState& ModuleState::instance() { return slot.get(); }

void ModuleState::discardInstance() noexcept { slot.discard(); }

}  // namespace tarnview
