// VrmlNodeBindable: the binding behaviour (set_bind, isBound, bindTime) of Viewpoint,
// NavigationInfo, Background and Fog, over the scene's VrmlBindingStacks.
#pragma once

#include "VrmlBindingStacks.h"
#include "VrmlNode.h"

class VrmlNodeBindable : public VrmlNode {
public:
    VrmlNodeBindable(const VrmlNodeType& type, VrmlScene* scene, VrmlBindingStacks::Kind kind);

    VrmlNodeBindable* toBindable() override { return this; }
    VrmlBindingStacks::Kind bindableKind() const { return kind_; }
    bool isBound() const { return bound_; }

    // Told by the stacks when this node becomes or stops being the bound one: sends isBound and,
    // when bound, bindTime.
    void setBound(bool bound, double timeStamp);

    void removeFromScene() override;

protected:
    void pureEventIn(int index, double timeStamp, const VrmlField& value) override;
    VrmlBindingStacks* stacks() const;

private:
    VrmlBindingStacks::Kind kind_;
    int setBindIndex_, isBoundIndex_, bindTimeIndex_;
    bool bound_ = false;
};
