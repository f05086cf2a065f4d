// Viewpoint labels.
#include "viewer/ViewpointLabels.h"

#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlScene.h"

#include <cstdio>

namespace tarnview {

// An index with no viewpoint still gets a label because nullptr falls through; index 0 gives
// "_untitled_1".
std::string viewpointLabel(const VrmlScene& scene, int index) {
    const VrmlNodeViewpoint* viewpoint = scene.findViewpointByIndex(index);
    if (viewpoint != nullptr && !viewpoint->description().empty()) return viewpoint->description();
    return "_untitled_" + std::to_string(index + 1);
}

// dynamic_cast gives nullptr both when nothing is bound and when the top bindable node is not a
// VrmlNodeViewpoint.
VrmlNodeViewpoint* boundViewpoint(const VrmlScene& scene) {
    return dynamic_cast<VrmlNodeViewpoint*>(scene.bindableViewpointTop());
}

std::string boundViewpointLabel(const VrmlScene& scene) {
    const VrmlNodeViewpoint* bound = boundViewpoint(scene);
    if (bound == nullptr) return {};
    if (!bound->description().empty()) return bound->description();
    return "_untitled_" + std::to_string(scene.getViewpointIndex(bound) + 1);
}

VrmlNodeViewpoint* findViewpointByLabel(const VrmlScene& scene, const std::string& label) {
    if (VrmlNodeViewpoint* found = scene.findViewpointByDescription(label)) return found;
    if (VrmlNodeViewpoint* found = scene.findViewpointByName(label)) return found;
    int number = 0;
    char rest = 0;
    // sscanf returns 1 only when nothing follows the number. "_untitled_3" maps to index 2.
    // "_untitled_3x" returns 2 and "_untitled_0" fails number >= 1, so both give nullptr.
    if (std::sscanf(label.c_str(), "_untitled_%d%c", &number, &rest) == 1 && number >= 1)
        return scene.findViewpointByIndex(number - 1);
    return nullptr;
}

}  // namespace tarnview
