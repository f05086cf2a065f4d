// SystemQlx: the scene library's system services inside tarnview, sending its messages to the host.
#pragma once

#include "vrml/System.h"

#include <cstdarg>

namespace tarnview {

// The library's error and warning reports become host warnings ("VR:engineerr", "VR:enginewarn")
// and never end a command; its information messages are printed; its debug messages are printed
// as "VR: ..." lines only while verbose is on; the host's pending interrupt is the library's
// interrupt. Every other service is the library's own.
class SystemQlx final : public System {
public:
    // Longest message text passed on; longer texts are cut.
    static constexpr int maxMessageLength = 1023;

    // The one instance of the module. It lives as long as the module is mapped (tarnview is never
    // really unloaded), so the library may keep pointing at it.
    static SystemQlx& instance();

    // Makes this object the library's current system object (theSystem) with the verbose flag.
    void install(bool verbose) noexcept;

    bool verbose() const noexcept { return verbose_; }
    void setVerbose(bool on) noexcept { verbose_ = on; }

    void verror(const char* format, va_list args) override;
    void vwarn(const char* format, va_list args) override;
    void vinform(const char* format, va_list args) override;
    void vdebug(const char* format, va_list args) override;
    // The host's pending interrupt (Ctrl+C in the front end), so a fetch stops at once.
    bool interruptRequested() override;

private:
    SystemQlx() = default;

    bool verbose_ = false;
};

}  // namespace tarnview
