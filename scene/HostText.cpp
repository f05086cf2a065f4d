// HostText: copying host text out.
#include "scene/HostText.h"

#include <new>

namespace tarnview {

// length_ keeps the host's character count so holdsNul can compare it with the copy's length; a
// failed copy is reported as bad_alloc.
HostText::HostText(const qaArray* value) : text_(qaArrayToString(value)), length_(qaGetNumberOfElements(value)) {
    if (!text_) throw std::bad_alloc();
}

std::string fileNameArgument(const qaArray* value, int position) {
    const HostText name(value);
    if (name.holdsNul())
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Argument #%d must be a file name without NUL characters.", position);
    return name.str();
}

}  // namespace tarnview
