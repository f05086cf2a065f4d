// HostText: copying host text out.
#include "scene/HostText.h"

#include <new>

namespace tarnview {

HostText::HostText(const qaArray* value) : text_(qaArrayToString(value)) {
    if (!text_) throw std::bad_alloc();
}

}  // namespace tarnview
