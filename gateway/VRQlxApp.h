// VRQlxApp: the wxWidgets application object of tarnview, which lives inside the host's process.
#pragma once

#include <wx/app.h>

namespace tarnview {

// The host owns the main loop; the application object only gives wxWidgets the state it needs.
class VRQlxApp : public wxApp {
public:
    // Checks that the wxWidgets library loaded at run time was built like the headers tarnview was
    // compiled with, then makes the application object (wxWidgets takes ownership).
    static VRQlxApp* create();
};

}  // namespace tarnview
