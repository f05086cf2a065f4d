// wxWidgets inside a host that owns the main thread and its main loop.
#include "gateway/WindowingLibrary.h"

#include "gateway/VRQlxApp.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/init.h>

namespace tarnview {

bool startWindowingLibrary() {
    if (!displayAvailable()) return false;
    wxApp::SetInstance(VRQlxApp::create());
    int argc = 0;
    char* argv[] = {nullptr};
    // On failure wxEntryStart has already destroyed the application object.
    if (!wxEntryStart(argc, argv)) return false;
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    return true;
}

void stopWindowingLibrary() {
    if (wxTheApp != nullptr) wxTheApp->OnExit();
    wxEntryCleanup();
}

void pumpWindowEvents(bool windowingLibraryRunning) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!windowingLibraryRunning || wxTheApp == nullptr) return;
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->ProcessIdle()) {
    }
}

}  // namespace tarnview
