/*
 * Opens a port's device and files it in the module's device table, answering its handle; any
 * failure, an allocation failure included, answers DeviceTable::kClosed with code set.
 */
#include "DeviceOpening.hpp"

#include "HidDevice.hpp"
#include "ResultCodes.hpp"
#include "SerialDevice.hpp"

#include <new>

namespace puck {

int32_t openPort(int port, int& code) {
    try {
        std::unique_ptr<PuckDevice> device;
        if (isSerialPort(port)) {
            device = SerialDevice::open(port, code);
        } else {
            const auto backend = makeHidrawBackend();
            // Port 5 asks for the first matching USB device, port 6 for the second, and so on.
            device = HidDevice::open(*backend, port - 4, code);
        }
        if (device == nullptr) return DeviceTable::kClosed;
        return deviceTable().add(std::move(device));
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
        return DeviceTable::kClosed;
    }
}

std::string initializeFailure(int code) { return "Unable to initialize Space Mouse.\n" + messageFor(code); }

}  // namespace puck
