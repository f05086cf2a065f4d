// UndrawnNode: a node without behaviour of its own that is never drawn (WorldInfo, sound nodes).
#pragma once

#include "vrml/VrmlNode.h"

namespace vrml::detail {

class UndrawnNode : public VrmlNode {
public:
    using VrmlNode::VrmlNode;
    bool isDrawn() const override { return false; }
};

}  // namespace vrml::detail
