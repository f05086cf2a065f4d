// What every opened 3-D mouse offers, whatever line it is on.
#pragma once

#include "AxisRecord.hpp"

namespace puck {

class PuckDevice {
public:
    virtual ~PuckDevice() = default;
    // Stores what arrived since the last read; never waits. A result code.
    virtual int read(AxisRecord& record) = 0;
    // Sends the mode settings. Serial devices have one mode command and ignore the flags.
    virtual int setModes(bool translation, bool rotation, bool dominant) = 0;
    virtual bool isSerial() const noexcept = 0;
};

}  // namespace puck
