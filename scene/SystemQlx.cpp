// SystemQlx: library messages as host warnings and prints.
#include "scene/SystemQlx.h"

#include "qlx.h"

#include <cstdio>

namespace tarnview {

namespace {

struct MessageText {
    char text[SystemQlx::maxMessageLength + 1];
};

MessageText formatMessage(const char* format, va_list args) {
    MessageText message;
    if (format == nullptr || std::vsnprintf(message.text, sizeof message.text, format, args) < 0) message.text[0] = '\0';
    return message;
}

// The library reports from deep inside its own work (parsing, events, destructors); a host handler
// that fails, for instance a front end that turns warnings into errors, must not unwind through it
// nor end the command that made the library speak.
template <class Deliver>
void deliverQuietly(Deliver&& deliver) noexcept {
    try {
        deliver();
    } catch (...) {
    }
}

}  // namespace

SystemQlx& SystemQlx::instance() {
    static SystemQlx system;
    return system;
}

void SystemQlx::install(bool verbose) noexcept {
    verbose_ = verbose;
    theSystem = this;
}

// The formatted text is the message itself; it is never used as a format again.
void SystemQlx::verror(const char* format, va_list args) {
    const MessageText message = formatMessage(format, args);
    deliverQuietly([&] { qlxWarnMsgIdAndTxt("VR:engineerr", "%s", message.text); });
}

void SystemQlx::vwarn(const char* format, va_list args) {
    const MessageText message = formatMessage(format, args);
    deliverQuietly([&] { qlxWarnMsgIdAndTxt("VR:enginewarn", "%s", message.text); });
}

void SystemQlx::vinform(const char* format, va_list args) {
    const MessageText message = formatMessage(format, args);
    deliverQuietly([&] { qlxPrintf("%s", message.text); });
}

void SystemQlx::vdebug(const char* format, va_list args) {
    if (!verbose_) return;
    const MessageText message = formatMessage(format, args);
    deliverQuietly([&] { qlxPrintf("VR: %s\n", message.text); });
}

bool SystemQlx::interruptRequested() { return qlxIsInterruptPending(); }

}  // namespace tarnview
