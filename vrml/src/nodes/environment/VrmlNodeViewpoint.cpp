// Viewpoint: camera placement fields, its place in the transform hierarchy, viewpoint list news.
#include "vrml/VrmlNodeViewpoint.h"

#include "vrml/ScenePaths.h"
#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlScene.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeTransform.h"
#include "vrml/VrmlSField.h"

#include "../../core/InterfaceTable.h"

// Each requireEntry resolves a field's index once, so the accessors below read by index instead of
// by name.
VrmlNodeViewpoint::VrmlNodeViewpoint(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNodeBindable(type, scene, VrmlBindingStacks::Kind::Viewpoint),
      fieldOfView_(vrml::detail::requireEntry(type, "fieldOfView")),
      jump_(vrml::detail::requireEntry(type, "jump")),
      orientation_(vrml::detail::requireEntry(type, "orientation")),
      position_(vrml::detail::requireEntry(type, "position")),
      description_(vrml::detail::requireEntry(type, "description")) {}

// Each accessor casts its field to the type given in the Viewpoint table, so the table and these
// casts must agree.
float VrmlNodeViewpoint::fieldOfView() const { return fieldAs<VrmlSFFloat>(fieldOfView_).get(); }
bool VrmlNodeViewpoint::jump() const { return fieldAs<VrmlSFBool>(jump_).get(); }
const float* VrmlNodeViewpoint::orientation() const { return fieldAs<VrmlSFRotation>(orientation_).get(); }
const float* VrmlNodeViewpoint::position() const { return fieldAs<VrmlSFVec3f>(position_).get(); }
const std::string& VrmlNodeViewpoint::description() const { return fieldAs<VrmlSFString>(description_).get(); }

// Setters replace the field through storeValue with a value of the table's type.
void VrmlNodeViewpoint::setFieldOfView(float radians) { storeValue(fieldOfView_, VrmlSFFloat(radians)); }
void VrmlNodeViewpoint::setOrientation(const float axisAngle[4]) {
    storeValue(orientation_, VrmlSFRotation(axisAngle[0], axisAngle[1], axisAngle[2], axisAngle[3]));
}
void VrmlNodeViewpoint::setPosition(const float xyz[3]) { storeValue(position_, VrmlSFVec3f(xyz[0], xyz[1], xyz[2])); }
void VrmlNodeViewpoint::setDescription(const std::string& text) { storeValue(description_, VrmlSFString(text)); }

namespace {

VrmlNode* firstParent(const VrmlNode& node) {
    VrmlScene* scene = node.scene();
    if (!scene || !scene->getRoot()) return nullptr;
    const std::vector<vrml::NodePath> paths = vrml::pathsTo(*scene->getRoot(), node, 1);
    // A path runs from the root down to this node, so its second-to-last entry is the parent. A
    // path shorter than two, such as when the node is the root, gives null.
    return paths.empty() || paths.front().size() < 2 ? nullptr : paths.front()[paths.front().size() - 2];
}

}  // namespace

VrmlNodeTransform* VrmlNodeViewpoint::getParentTransform() const {
    VrmlNode* p = firstParent(*this);
    // Only the first path's direct parent is tested. A Transform further up gives null.
    return p ? p->toTransform() : nullptr;
}

VrmlNodeGroup* VrmlNodeViewpoint::getParentGroup() const {
    VrmlNode* p = firstParent(*this);
    return p ? p->toGroup() : nullptr;
}

void VrmlNodeViewpoint::onJoinScene() {
    // The engine is told with false because a viewpoint that has just joined cannot yet be bound.
    if (VrmlEventEngine* e = events()) e->viewpointsChanged(false);
}

void VrmlNodeViewpoint::removeFromScene() {
    VrmlEventEngine* e = events();
    // isBound is read before the base removal takes the node off its stack, so the engine learns
    // whether the bound viewpoint left.
    const bool wasBound = isBound();
    VrmlNodeBindable::removeFromScene();
    if (e) e->viewpointsChanged(wasBound);
}
