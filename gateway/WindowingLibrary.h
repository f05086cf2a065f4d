// Starting, pumping and stopping wxWidgets inside the host's process.
#pragma once

namespace tarnview {

// Starts wxWidgets without command-line arguments and runs the application's OnInit. false when
// there is no display or either step fails; nothing of wxWidgets is left running then.
bool startWindowingLibrary();

// Runs the application's OnExit and uninitialises wxWidgets.
void stopWindowingLibrary();

// Dispatches every pending event of the default GLib main context, then (when wxWidgets runs)
// the application's pending events and idle processing until no more idle work is wanted.
void pumpWindowEvents(bool windowingLibraryRunning);

}  // namespace tarnview
