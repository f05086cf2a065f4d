// The result codes of the device layer. Callers and users know them by their Windows numbers, so
// the Linux errors are mapped onto those numbers and never passed on raw (an errno of 13 would read
// as "bad data").
#pragma once

#include <string>

namespace puck {

enum ResultCode : int {
    kOk = 0,
    kFileNotFound = 2,
    kAccessDenied = 5,
    kNotOpen = 6,
    kOutOfMemory = 8,
    kBadData = 13,
    kNoDevice = 20,
    kGeneralFailure = 31,
    kInUse = 170,
    kTimeout = 1460
};

// The code for an errno value of a failed system call.
int codeFromErrno(int error) noexcept;

// The system text for a code, one sentence.
std::string messageFor(int code);

}  // namespace puck
