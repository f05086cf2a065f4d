// InputHook.hpp - keeps host events running while an interactive prompt waits for the user.
#pragma once

namespace lumora {

// Python calls PyOS_InputHook while it waits for a line at the prompt (and in input()). The hook pumps
// the GLib main context until stdin has input, so the background pass and viewer windows stay alive.
class InputHook {
public:
    // Installs the hook; false when another hook (another toolkit's) is already installed.
    static bool install();
    static void uninstall();
    static bool installed();
};

}  // namespace lumora
