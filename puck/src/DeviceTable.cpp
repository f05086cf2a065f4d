#include "DeviceTable.hpp"

#include "qlx.h"

namespace puck {

int32_t DeviceTable::add(std::unique_ptr<PuckDevice> device) {
    while (devices_.count(next_) != 0 || next_ <= 0) next_ = next_ <= 0 ? 1 : next_ + 1;
    const int32_t handle = next_++;
    devices_.emplace(handle, std::move(device));
    return handle;
}

PuckDevice* DeviceTable::find(int32_t handle, bool serial) const noexcept {
    const auto it = devices_.find(handle);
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
    static const bool registered = (qlxAtExit(&closeEverything), true);
    (void)registered;
    return table;
}

}  // namespace puck
