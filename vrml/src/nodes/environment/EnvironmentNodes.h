// Background, Fog and NavigationInfo: bindable nodes whose only behaviour is binding.
#pragma once

#include "vrml/VrmlNodeBindable.h"

// The only thing each class below adds is its Kind, which picks the binding stack that set_bind
// and removal work on.
class VrmlNodeBackground : public VrmlNodeBindable {
public:
    VrmlNodeBackground(const VrmlNodeType& type, VrmlScene* scene)
        : VrmlNodeBindable(type, scene, VrmlBindingStacks::Kind::Background) {}
};

class VrmlNodeFog : public VrmlNodeBindable {
public:
    // Fog's stack is separate from the others, so binding a Fog never unbinds a Background.
    VrmlNodeFog(const VrmlNodeType& type, VrmlScene* scene) : VrmlNodeBindable(type, scene, VrmlBindingStacks::Kind::Fog) {}
};

class VrmlNodeNavigationInfo : public VrmlNodeBindable {
public:
    // Viewer::getRecommendedMovementStep reads the speed field from the top of this stack.
    VrmlNodeNavigationInfo(const VrmlNodeType& type, VrmlScene* scene)
        : VrmlNodeBindable(type, scene, VrmlBindingStacks::Kind::NavigationInfo) {}
};
