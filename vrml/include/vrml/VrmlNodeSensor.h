// VrmlNodeSensor: what every sensor shares — it is never drawn and has an enabled field.
#pragma once

#include "VrmlNode.h"
#include "VrmlSField.h"

class VrmlNodeSensor : public VrmlNode {
public:
    VrmlNodeSensor(const VrmlNodeType& type, VrmlScene* scene)
        : VrmlNode(type, scene), enabledIndex_(type.fieldIndex("enabled")) {}

    bool isDrawn() const override { return false; }
    bool isEnabled() const {
        return enabledIndex_ < 0 || static_cast<const VrmlSFBool*>(valueAt(enabledIndex_))->get();
    }

protected:
    int enabledIndex() const { return enabledIndex_; }

private:
    int enabledIndex_;
};
