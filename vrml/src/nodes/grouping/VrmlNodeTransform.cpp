// Transform: the local coordinate system, its matrix rebuilt lazily after a change.
#include "vrml/VrmlNodeTransform.h"

#include "vrml/VrmlSField.h"

#include "../../core/InterfaceTable.h"

// All five transform fields are required in the type; VrmlNodeGroup also requires children.
VrmlNodeTransform::VrmlNodeTransform(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNodeGroup(type, scene),
      center_(vrml::detail::requireEntry(type, "center")),
      rotation_(vrml::detail::requireEntry(type, "rotation")),
      scale_(vrml::detail::requireEntry(type, "scale")),
      scaleOrientation_(vrml::detail::requireEntry(type, "scaleOrientation")),
      translation_(vrml::detail::requireEntry(type, "translation")) {}

// Each accessor returns a pointer into the stored value: three floats for vectors, and four for
// rotations with the angle at index 3.
const float* VrmlNodeTransform::center() const { return fieldAs<VrmlSFVec3f>(center_).get(); }
const float* VrmlNodeTransform::rotation() const { return fieldAs<VrmlSFRotation>(rotation_).get(); }
const float* VrmlNodeTransform::scale() const { return fieldAs<VrmlSFVec3f>(scale_).get(); }
const float* VrmlNodeTransform::scaleOrientation() const { return fieldAs<VrmlSFRotation>(scaleOrientation_).get(); }
const float* VrmlNodeTransform::translation() const { return fieldAs<VrmlSFVec3f>(translation_).get(); }

// Only the five transform fields mark the matrix stale; any other index leaves the cached matrix
// alone.
void VrmlNodeTransform::onFieldChanged(int index) {
    if (index == center_ || index == rotation_ || index == scale_ || index == scaleOrientation_ || index == translation_)
        stale_ = true;
}

// Forms T * C * R * SR * S * SR^-1 * C^-1. The inverse scale orientation is the same axis with the
// angle negated, and the inverse centre is the negated centre.
void VrmlNodeTransform::rebuild() const {
    const float* c = center();
    const float minusC[3] = {-c[0], -c[1], -c[2]};
    const float* so = scaleOrientation();
    Matrix4x4 t, cm, r, sr, s, srInv, cInv;
    t.setToTranslation(translation());
    cm.setToTranslation(c);
    r.setToRotation(rotation(), rotation()[3]);
    sr.setToRotation(so, so[3]);
    s.setToScale(scale());
    srInv.setToRotation(so, -so[3]);
    cInv.setToTranslation(minusC);
    // The product order is fixed; swapping factors changes the result, since matrix products do
    // not commute.
    matrix_ = t * cm * r * sr * s * srInv * cInv;
    stale_ = false;
}

// Rebuilds only when stale, so repeated reads between field changes reuse one matrix. Because
// rebuild is const, matrix_ and stale_ are updated from const calls.
const Matrix4x4& VrmlNodeTransform::transform() const {
    if (stale_) rebuild();
    return matrix_;
}

// A singular matrix, for example scale 0 on any axis, has no inverse, and identity is returned
// instead.
Matrix4x4 VrmlNodeTransform::inverseTransform() const {
    Matrix4x4 inv;
    if (!transform().inverse(inv)) return Matrix4x4::identity();
    return inv;
}


