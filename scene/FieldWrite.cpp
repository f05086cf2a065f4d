// Writing a field from the host.
#include "scene/FieldWrite.h"

#include "scene/FieldInput.h"
#include "scene/NodeLookup.h"
#include "scene/RemoteViewers.h"
#include "scene/TypeNames.h"
#include "state/World.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <memory>

namespace tarnview {

void writeField(World& world, const std::string& nodeName, const std::string& fieldName, const qaArray* value,
                RemoteViewers* remote) {
    const std::shared_ptr<VrmlNode> node = findNamedNode(world, nodeName);
    if (!node) qlxErrMsgIdAndTxt("VR:nosuchnode", "Node '%s' not found.", nodeName.c_str());

    // A name that is only an eventIn has no field object: the value travels in a temporary one.
    VrmlField* field = node->getField(fieldName);
    // When the name has both a field object and a nonzero eventIn type, the field itself carries
    // the value and the event is still delivered below.
    const int eventInType = node->hasEventIn(fieldName);
    std::unique_ptr<VrmlField> temporary;
    if (field == nullptr && eventInType != 0) {
        temporary = VrmlField::create(eventInType);
        field = temporary.get();
    }
    if (field == nullptr)
        qlxErrMsgIdAndTxt("VR:nosuchfield", "No field '%s' of type %s found in node '%s'.", fieldName.c_str(),
                          node->nodeType().getName().c_str(), nodeName.c_str());

    // Checked before FieldInput is built, since FieldInput does not accept sparse arrays.
    if (qaIsSparse(value)) qlxErrMsgIdAndTxt("VR:invfieldval", "Sparse matrices are not supported.");
    {
        // The block ends FieldInput's copied texts as soon as setExtValue has taken them.
        const FieldInput input(value);
        if (!input.valid() || !field->setExtValue(input.classId(), input.rows(), input.columns(), input.data()))
            qlxErrMsgIdAndTxt("VR:invfieldval", "Invalid value for field '%s' of type %s.", fieldName.c_str(),
                              typeNameOf(field->fieldType()));
    }

    VrmlScene& scene = world.scene();
    // Logged only after setExtValue succeeded, so the log only sees values the field accepted.
    scene.logChange(nodeName, fieldName, *field);
    if (eventInType != 0)
        node->eventIn(scene.getTime(), fieldName, *field);
    else
        node->setModified();
    // The temporary field is gone from here on, so the remote notice passes names only; it comes
    // last, after the local change is complete.
    temporary.reset();

    if (remote != nullptr) remote->notifyFieldChanged(world, nodeName, fieldName);
}

}  // namespace tarnview
