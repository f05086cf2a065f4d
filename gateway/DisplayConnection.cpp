// DisplayConnection over Xlib (kept apart: Xlib's macros clash with wxWidgets' names).
#include "gateway/DisplayConnection.h"

#include <X11/Xlib.h>

namespace tarnview {

DisplayConnection::DisplayConnection() : display_(XOpenDisplay(nullptr)) {}

DisplayConnection::~DisplayConnection() {
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

}  // namespace tarnview
