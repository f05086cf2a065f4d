// Errors, warnings and prints raised by modules.
#include "Format.hpp"
#include "Runtime.hpp"
#include "qlx.h"
#include "qlxhost.hpp"

#include <climits>
#include <cstdarg>

using qlx::detail::formatText;
using qlx::detail::Runtime;

extern "C" {

// Formats the message with the module's printf-style arguments, then throws it as a HostError; a
// null identifier becomes an empty one. va_end is called on both the normal and the throwing path,
// so va_start is always paired.
QLX_API void qlxErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string message;
    try {
        message = formatText(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    throw qlx::HostError(identifier == nullptr ? "" : identifier, std::move(message));
}

QLX_API void qlxErrMsgTxt(const char* text) {
    // A null text becomes an empty message; the error carries no identifier.
    throw qlx::HostError("", text == nullptr ? "" : text);
}

QLX_API void qlxWarnMsgIdAndTxt(const char* identifier, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string message;
    try {
        message = formatText(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    // Unlike the error functions, this returns to the module once the warning is handled.
    Runtime::instance().warn(identifier == nullptr ? "" : identifier, message);
}

QLX_API int qlxPrintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text;
    try {
        text = formatText(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    Runtime::instance().print(text);
    // Returns the byte count, clamped to INT_MAX since the text may be longer than an int can
    // hold.
    return text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
}

}  // extern "C"

namespace qlx {

QLX_API void setWarningHandler(WarningHandler handler) {
    Runtime::instance().setWarningHandler(std::move(handler));
}

QLX_API void setPrintHandler(PrintHandler handler) {
    Runtime::instance().setPrintHandler(std::move(handler));
}

}  // namespace qlx
