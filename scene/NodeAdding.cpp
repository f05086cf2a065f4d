// AddNode's steps.
#include "scene/NodeAdding.h"

#include "qlx.h"
#include "scene/RemoteViewers.h"
#include "state/World.h"
#include "vrml/NodeDepth.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <memory>

namespace tarnview {

namespace {

constexpr const char* rootChildrenField = "children";

}  // namespace

void addNode(World& world, const std::string& parentNode, const std::string& parentField, const std::string& nodeName,
             const std::string& nodeType, RemoteViewers* remote) {
    VrmlScene& scene = world.scene();
    VrmlNamespace* names = scene.scope();
    // The root is fetched only when the namespace exists; either one missing means the World was
    // never opened.
    VrmlNodePtr parent = names != nullptr ? scene.rootNode() : nullptr;
    if (names == nullptr || !parent) qlxErrMsgIdAndTxt("VR:worldnotopen", "World is not open.");

    VrmlField* target = nullptr;
    if (parentNode.empty()) {
        // For an empty parent name parentField is ignored and the root's children field is the
        // target; a root without it fails the type check below.
        target = parent->getField(rootChildrenField);
    } else {
        parent = names->findNode(parentNode);
        if (!parent) qlxErrMsgIdAndTxt("VR:nosuchnode", "Parent node not found.");
        target = parent->getField(parentField);
        if (target == nullptr) qlxErrMsgIdAndTxt("VR:nosuchfield", "Parent field not found.");
    }
    if (target == nullptr || (target->fieldType() != VrmlField::SFNODE && target->fieldType() != VrmlField::MFNODE))
        qlxErrMsgIdAndTxt("VR:invalidfield", "Parent field is not of SFNode/MFNode type.");

    const VrmlNodeTypePtr type = names->findType(nodeType);
    if (!type) qlxErrMsgIdAndTxt("VR:invalidnode", "Unknown node type.");
    if (names->findNode(nodeName)) qlxErrMsgIdAndTxt("VR:invalidnode", "Node already exists.");

    // The node is created before the depth check because the check needs its height; it is named
    // and attached only after the check passes.
    VrmlNodePtr node = type->newNode(&scene);
    // A world deeper than this could be saved but not read back: refuse before anything changes.
    const int parentDepth = parentNode.empty() ? 0 : std::max(0, vrml::depthBelow(*scene.rootNode(), *parent));
    if (parentDepth + vrml::nodeHeight(*node) > vrml::kMaxNodeDepth)
        qlxErrMsgIdAndTxt("VR:toodeep", "Node '%s' would be nested more than %d levels deep; worlds are limited to %d levels.",
                          nodeName.c_str(), vrml::kMaxNodeDepth, vrml::kMaxNodeDepth);
    node->setName(nodeName, names);
    // An SFNode field takes the node as its single value; an MFNode field gets it appended.
    if (target->fieldType() == VrmlField::SFNODE)
        static_cast<VrmlSFNode*>(target)->set(node);
    else
        static_cast<VrmlMFNode*>(target)->addNode(node);
    node->addToScene(&scene, scene.urlDoc()->url());
    parent->setModified();

    // Remote viewers hear of the node only after it is attached and the parent marked modified.
    if (remote != nullptr) remote->notifyNodeAdded(world, parentNode, parentField, nodeName, nodeType);
}

}  // namespace tarnview
