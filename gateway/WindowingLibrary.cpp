// wxWidgets inside a host that owns the main thread and its main loop.
#include "gateway/WindowingLibrary.h"

#include "gateway/DisplayConnection.h"
#include "gateway/VRQlxApp.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace tarnview {

namespace {

// wxWidgets would show its messages in modal message boxes, which would hold the host's thread
// (and a script waiting on it) until someone clicks; inside the host they go to standard error.
// wxWidgets owns the target it is given and deletes it when it is uninitialised.
void logToStandardError() { delete wxLog::SetActiveTarget(new wxLogStderr); }

}  // namespace

bool startWindowingLibrary() {
    const DisplayConnection display;
    if (!display.connected()) return false;
    // Before wxEntryStart too: with the application object already made it would otherwise
    // create a message-box target for the messages of its own start.
    logToStandardError();
    wxApp::SetInstance(VRQlxApp::create());
    // No command-line arguments: only the program name, which GTK expects to find.
    char programName[] = "tarnview";
    int argc = 1;
    char* argv[] = {programName, nullptr};
    // On failure wxEntryStart has already destroyed the application object.
    if (!wxEntryStart(argc, argv)) return false;
    logToStandardError();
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
