// World lookup from host arguments.
#include "scene/WorldLookup.h"

#include <cmath>

namespace tarnview {

std::uint32_t identifierFrom(const qaArray* value) noexcept {
    const double truncated = std::trunc(qaGetScalar(value));
    // Converting a value outside the identifier range would be undefined, so it names nothing.
    if (!(truncated >= 1.0 && truncated <= 4294967295.0)) return 0;
    return static_cast<std::uint32_t>(truncated);
}

World& lookupWorld(const WorldRegistry& worlds, const qaArray* argument) {
    if (!qaIsDouble(argument)) qlxErrMsgIdAndTxt("VR:invalidinarg", "World identifier must be a number.");
    World* world = worlds.find(identifierFrom(argument));
    if (world == nullptr) qlxErrMsgIdAndTxt("VR:invalidworld", "Invalid world.");
    return *world;
}

}  // namespace tarnview
