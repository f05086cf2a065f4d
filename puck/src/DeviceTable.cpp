/*
 * Keeps the open devices keyed by handle and hands out fresh handles. The first call to
 * deviceTable registers an exit hook that closes every device when the module unloads.
 */
#include "DeviceTable.hpp"

#include "qlx.h"

#include <cstdint>

namespace puck {

int32_t DeviceTable::add(std::unique_ptr<PuckDevice> device) {
    // Handles count up from 1 and start again at 1 after the largest, skipping those in use.
    auto advance = [this] { next_ = next_ >= INT32_MAX ? 1 : next_ + 1; };
    while (devices_.count(next_) != 0 || next_ <= 0) advance();
    const int32_t handle = next_;
    advance();
    devices_.emplace(handle, std::move(device));
    return handle;
}

PuckDevice* DeviceTable::find(int32_t handle, bool serial) const noexcept {
    const auto it = devices_.find(handle);
    // A handle of the other kind counts as absent, so a serial handle cannot be found or closed
    // through the USB path.
    if (it == devices_.end() || it->second->isSerial() != serial) return nullptr;
    return it->second.get();
}

bool DeviceTable::close(int32_t handle, bool serial) {
    if (find(handle, serial) == nullptr) return false;
    devices_.erase(handle);
    return true;
}

namespace {
void closeEverything() { deviceTable().closeAll(); }
}  // namespace

DeviceTable& deviceTable() {
    static DeviceTable table;
    // A static initializer runs once, so the exit hook is registered only on the first call.
    static const bool registered = (qlxAtExit(&closeEverything), true);
    (void)registered;
    return table;
}

}  // namespace puck
