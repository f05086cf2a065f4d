// VRQlxApp: creation with the library build check.
#include "gateway/VRQlxApp.h"

#include <wx/build.h>

namespace tarnview {

VRQlxApp* VRQlxApp::create() {
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "tarnview");
    return new VRQlxApp;
}

}  // namespace tarnview
