// On/off switch conversion for switch properties.
#include "state/SwitchValue.h"

#include "state/TextCompare.h"

#include <string_view>

namespace tarnview {

bool switchValue(const qaArray* value) {
    if (qaIsChar(value)) {
        // The text is viewed by element count, without needing a terminator.
        const std::string_view text(static_cast<const char*>(qaGetData(value)), qaGetNumberOfElements(value));
        if (equalsIgnoringCase(text, "on")) return true;
        if (equalsIgnoringCase(text, "off")) return false;
    }
    // Non-text values and any other text both end here with the error.
    qlxErrMsgIdAndTxt("VR:badpropval", "Values for switches must be 'on' or 'off'.");
}

qaArray* switchResult(bool on) { return qaCreateString(on ? "on" : "off"); }

}  // namespace tarnview
