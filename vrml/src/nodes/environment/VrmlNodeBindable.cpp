// Bindable nodes: set_bind goes to the scene's stacks; the stacks answer with setBound.
#include "vrml/VrmlNodeBindable.h"

#include "vrml/VrmlEventEngine.h"
#include "vrml/VrmlScene.h"
#include "vrml/VrmlSField.h"

#include "../../core/InterfaceTable.h"

// set_bind and isBound are required. bindTime is found with fieldIndex and is negative for types
// without it, such as Background, Fog and NavigationInfo.
VrmlNodeBindable::VrmlNodeBindable(const VrmlNodeType& type, VrmlScene* scene, VrmlBindingStacks::Kind kind)
    : VrmlNode(type, scene),
      kind_(kind),
      setBindIndex_(vrml::detail::requireEntry(type, "set_bind")),
      isBoundIndex_(vrml::detail::requireEntry(type, "isBound")),
      bindTimeIndex_(type.fieldIndex("bindTime")) {}

VrmlBindingStacks* VrmlNodeBindable::stacks() const {
    // A node that is not attached, or has no scene, has no stacks, so set_bind on it is ignored.
    return scene() && isAttached() ? &scene()->bindings() : nullptr;
}

void VrmlNodeBindable::pureEventIn(int index, double timeStamp, const VrmlField& value) {
    if (index != setBindIndex_) return;
    VrmlBindingStacks* s = stacks();
    if (!s) return;
    // The static_cast relies on set_bind being SFBool in each bindable type table.
    if (static_cast<const VrmlSFBool&>(value).get())
        s->bind(this, timeStamp);
    else
        s->unbind(this, timeStamp);
}

void VrmlNodeBindable::setBound(bool bound, double timeStamp) {
    bound_ = bound;
    emit(isBoundIndex_, timeStamp, VrmlSFBool(bound));
    // bindTime is sent only when the node is bound and only if its type declares bindTime.
    if (bound && bindTimeIndex_ >= 0) emit(bindTimeIndex_, timeStamp, VrmlSFTime(timeStamp));
    setModified();
}

void VrmlNodeBindable::removeFromScene() {
    if (VrmlBindingStacks* s = stacks()) {
        // Without an event engine, the removal is stamped with time 0.
        const double t = events() ? events()->time() : 0.0;
        s->remove(this, t);
    }
    // The node leaves its binding stack before the base removal runs.
    VrmlNode::removeFromScene();
}
