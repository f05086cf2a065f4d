// A 3-D mouse on a serial line: COM1..COM4, 9600 baud 8N2, identified and configured at open.
#pragma once

#include "LineBuffer.hpp"
#include "PuckDevice.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace puck {

// How long opening may wait. The defaults are the devices' own pace; tests shorten them.
struct SerialTiming {
    int identifyTries = 5;
    std::chrono::milliseconds identifyWait{500};  // per try
    std::chrono::milliseconds echoWait{1000};     // per configuration command
};

// The device file of COM<port>: $LUMORA_COM<port>, else /dev/ttyS<port - 1>. Empty for other ports.
std::string serialDevicePath(int port);

class SerialDevice final : public PuckDevice {
public:
    // Opens, identifies and configures the device on COM<port>. On failure code is set and the
    // result is null.
    static std::unique_ptr<SerialDevice> open(int port, int& code, const SerialTiming& timing = {});
    ~SerialDevice() override;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    int read(AxisRecord& record) override;
    int setModes(bool translation, bool rotation, bool dominant) override;
    bool isSerial() const noexcept override { return true; }
    bool isOpen() const noexcept { return fd_ >= 0; }

private:
    explicit SerialDevice(int fd, SerialTiming timing) : fd_(fd), timing_(timing) {}
    // Moves what the port has into the line buffer. False when the device is gone.
    bool fill();
    int send(const char* command);
    // Sends command and reads lines until one equals echo, within the echo wait.
    int sendAndAwait(const char* command, const std::string& echo);
    bool identify();
    void closePort() noexcept;

    int fd_;
    SerialTiming timing_;
    LineBuffer buffer_;
};

}  // namespace puck
