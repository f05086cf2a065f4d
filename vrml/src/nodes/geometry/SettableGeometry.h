// SettableGeometry: a geometry node whose set_x eventIns replace its field x (set_coordIndex,
// set_spine, set_height, ...), so that the new value is drawn from the next frame on.
#pragma once

#include "vrml/VrmlNode.h"

namespace vrml::detail {

class SettableGeometry : public VrmlNode {
public:
    using VrmlNode::VrmlNode;

protected:
    void pureEventIn(int index, double timeStamp, const VrmlField& value) override;
};

}  // namespace vrml::detail
