// How viewpoints are named in menus, status bars and the Viewpoint property.
#pragma once

#include <string>

class VrmlNodeViewpoint;
class VrmlScene;

namespace tarnview {

// The viewpoint's description, or "_untitled_N" with its 1-based index when that is empty.
std::string viewpointLabel(const VrmlScene& scene, int index);
// The bound viewpoint's label; empty when none is bound.
std::string boundViewpointLabel(const VrmlScene& scene);
// The bound viewpoint, or nullptr.
VrmlNodeViewpoint* boundViewpoint(const VrmlScene& scene);
// Found by description, then by node name, then "_untitled_N" as the N-th viewpoint; else nullptr.
VrmlNodeViewpoint* findViewpointByLabel(const VrmlScene& scene, const std::string& label);

}  // namespace tarnview
