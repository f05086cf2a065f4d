// Whether an X display is reachable (kept apart: Xlib's macros clash with wxWidgets' names).
#include "gateway/WindowingLibrary.h"

#include <X11/Xlib.h>

namespace tarnview {

bool displayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace tarnview
