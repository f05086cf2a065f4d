// The module's own record of open devices. Host arrays carry only the handles issued here; a handle
// is looked up, never trusted, so a changed or random array finds no device instead of a wild
// pointer.
#pragma once

#include "PuckDevice.hpp"

#include <cstdint>
#include <map>
#include <memory>

namespace puck {

class DeviceTable {
public:
    static constexpr int32_t kClosed = -1;
    // Takes the device; answers its handle (positive).
    int32_t add(std::unique_ptr<PuckDevice> device);
    // The device of handle, when it is open and of the kind asked; null otherwise.
    PuckDevice* find(int32_t handle, bool serial) const noexcept;
    // Closes the device; false when handle names no open device of that kind.
    bool close(int32_t handle, bool serial);
    void closeAll() noexcept { devices_.clear(); }
    std::size_t size() const noexcept { return devices_.size(); }

private:
    std::map<int32_t, std::unique_ptr<PuckDevice>> devices_;
    int32_t next_ = 1;
};

// The one table of this module; closed when the module is unloaded.
DeviceTable& deviceTable();

}  // namespace puck
