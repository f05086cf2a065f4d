// DisplayConnection: a connection to the X display, held while wxWidgets starts.
#pragma once

namespace tarnview {

// GTK cannot be brought up without a display, so its presence is checked first. The check's
// connection stays open until wxWidgets has its own: an X server resets when its last client
// leaves, and a connection made during that reset fails.
class DisplayConnection {
public:
    // Opens the display named by DISPLAY; check with connected().
    DisplayConnection();
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    bool connected() const noexcept { return display_ != nullptr; }

private:
    void* display_;  // the Xlib Display, kept opaque so that Xlib's macros stay out of wx code
};

}  // namespace tarnview
