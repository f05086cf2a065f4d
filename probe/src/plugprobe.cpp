// plugprobe.qlx: is a VRML browser plug-in installed, which one, and which version.
//
//   [registered, name, version] = plugprobe()
//
// The registry read is the one a Windows browser installed under Wine would have written: the
// system.reg and user.reg files of $WINEPREFIX (else ~/.wine). Nothing is changed.
#include "PluginDetector.hpp"
#include "WineRegistry.hpp"
#include "qlx.h"

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* /*prhs*/[]) {
    if (nrhs > 0) qlxErrMsgIdAndTxt("VR:invalidinarg", "No input arguments allowed.");
    if (nlhs > 3) qlxErrMsgIdAndTxt("VR:invalidoutarg", "Maximum of three output arguments allowed.");

    const plugprobe::PluginReport report = plugprobe::detectPlugin(winereg::WineRegistry::fromEnvironment());
    // Results beyond nlhs are not made; the first one always is.
    plhs[0] = qaCreateLogicalScalar(report.registered);
    if (nlhs >= 2) plhs[1] = qaCreateString(report.name.c_str());
    if (nlhs >= 3) plhs[2] = qaCreateString(report.version.c_str());
}
