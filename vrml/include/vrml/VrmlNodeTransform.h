// VrmlNodeTransform: a grouping node with its own coordinate system (center, rotation, scale,
// scaleOrientation, translation), whose matrix is rebuilt only when one of those changed.
#pragma once

#include "Matrix4x4.h"
#include "VrmlNodeGroup.h"

class VrmlNodeTransform : public VrmlNodeGroup {
public:
    VrmlNodeTransform(const VrmlNodeType& type, VrmlScene* scene);

    VrmlNodeTransform* toTransform() override { return this; }

    const float* center() const;
    const float* rotation() const;           // axis x y z, angle
    const float* scale() const;
    const float* scaleOrientation() const;
    const float* translation() const;

    // T · C · R · SR · S · -SR · -C: maps this node's children's coordinates to its parent's.
    const Matrix4x4& transform() const;
    // The inverse of transform() (identity when it is singular, e.g. a zero scale).
    Matrix4x4 inverseTransform() const;

protected:
    void onFieldChanged(int index) override;

private:
    void rebuild() const;
    int center_, rotation_, scale_, scaleOrientation_, translation_;
    mutable Matrix4x4 matrix_;
    mutable bool stale_ = true;
};
