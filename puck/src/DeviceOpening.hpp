// Opening and closing by port number: 1 to 4 serial, above 4 the (port - 4)-th USB device.
#pragma once

#include "DeviceTable.hpp"

#include <string>

namespace puck {

inline bool isSerialPort(int port) noexcept { return port <= 4; }

// Opens the device of port into the table; the handle, or DeviceTable::kClosed with code set.
int32_t openPort(int port, int& code);

// "Unable to initialize Space Mouse." with the system text for code on the next line.
std::string initializeFailure(int code);

}  // namespace puck
