/*
 * Translates errno values into the module's result codes and result codes into the message text
 * used in error reports. Any errno not listed becomes kGeneralFailure, and any unknown code gets a
 * generic "Unknown error" text that includes its number.
 */
#include "ResultCodes.hpp"

#include <cerrno>

namespace puck {

int codeFromErrno(int error) noexcept {
    switch (error) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case EBUSY: return kInUse;
    case ENXIO:
    case ENODEV: return kNoDevice;
    case ENOMEM: return kOutOfMemory;
    // EBADF and EIO both become kNotOpen, which poll treats as a lost device and closes the
    // handle.
    case EBADF:
    case EIO: return kNotOpen;
    default: return kGeneralFailure;
    }
}

std::string messageFor(int code) {
    switch (code) {
    case kOk: return "The operation completed successfully.";
    case kFileNotFound: return "The system cannot find the file specified.";
    case kAccessDenied: return "Access is denied.";
    case kNotOpen: return "The handle is invalid.";
    case kOutOfMemory: return "Not enough storage is available to process this command.";
    case kBadData: return "The data is invalid.";
    case kNoDevice: return "The system cannot find the device specified.";
    case kGeneralFailure: return "A device attached to the system is not functioning.";
    case kInUse: return "The requested resource is in use.";
    case kTimeout: return "This operation returned because the timeout period expired.";
    // Code 42, for example, gives "Unknown error 42.".
    default: return "Unknown error " + std::to_string(code) + ".";
    }
}

}  // namespace puck
