// MessageHandlers.hpp - routes the host's warnings to Python's warnings (lumora.HostWarning) and its
// prints to sys.stdout.
#pragma once

namespace lumora {

class MessageHandlers {
public:
    static void install();
    // Back to the runtime's own handlers (stderr and stdout), for shutdown.
    static void uninstall();
};

}  // namespace lumora
