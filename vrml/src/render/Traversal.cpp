#include "Traversal.h"

#include "FieldAccess.h"
#include "Mesh.h"

#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeTransform.h"

#include <cmath>
#include <string>

namespace vrml::render {
namespace {

void appendAll(const VrmlMFNode* nodes, std::vector<VrmlNode*>& out)
{
    if (!nodes) return;
    for (std::size_t i = 0; i < nodes->size(); ++i) out.push_back(effectiveNode((*nodes)[i].get()));
}

// The LOD level for the eye's distance from center: level i for distances below range[i] and
// at or above range[i-1]; the last level beyond every range. No ranges: the first level.
VrmlNode* lodLevel(VrmlNode& lod, const Matrix4x4& model, const vrml::Vec3d& eye)
{
    const auto* level = fieldOf<VrmlMFNode>(lod, "level");
    if (!level || level->size() == 0) return nullptr;
    const auto* range = fieldOf<VrmlMFFloat>(lod, "range");
    std::size_t chosen = 0;
    if (range && range->size() > 0) {
        const Vec3 c = vec3Field(lod, "center", {0, 0, 0});
        const vrml::Vec3d local = toLocal(model, eye);
        const double dx = local[0] - c[0], dy = local[1] - c[1], dz = local[2] - c[2];
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        while (chosen < range->size() && distance >= (*range)[chosen][0]) ++chosen;
    }
    if (chosen >= level->size()) chosen = level->size() - 1;
    return effectiveNode((*level)[chosen].get());
}

}  // namespace

vrml::Vec3d toLocal(const Matrix4x4& model, const vrml::Vec3d& world)
{
    Matrix4x4 inverse;
    if (!model.inverse(inverse)) return {0, 0, 0};
    const float in[3] = {float(world[0]), float(world[1]), float(world[2])};
    float out[3];
    inverse.transformPoint(in, out);
    return {out[0], out[1], out[2]};
}

std::vector<VrmlNode*> shownChildren(VrmlNode& node, const Matrix4x4& model, const vrml::Vec3d& eye)
{
    std::vector<VrmlNode*> out;
    const std::string& type = node.nodeType().getName();
    if (VrmlNodeInline* in = node.toInline()) {
        for (const VrmlNodePtr& child : in->loadedChildren()) out.push_back(effectiveNode(child.get()));
    } else if (type == "Switch") {
        const auto* choice = fieldOf<VrmlMFNode>(node, "choice");
        const int which = intField(node, "whichChoice", -1);
        if (choice && which >= 0 && static_cast<std::size_t>(which) < choice->size())
            out.push_back(effectiveNode((*choice)[static_cast<std::size_t>(which)].get()));
    } else if (type == "LOD") {
        if (VrmlNode* level = lodLevel(node, model, eye)) out.push_back(level);
    } else if (VrmlNodeGroup* group = node.toGroup()) {
        for (const VrmlNodePtr& child : group->children().get()) out.push_back(effectiveNode(child.get()));
    } else {
        appendAll(fieldOf<VrmlMFNode>(node, "children"), out);
    }
    return out;
}

Matrix4x4 childSpace(VrmlNode& node, const Matrix4x4& model, const vrml::Vec3d& eye)
{
    if (VrmlNodeTransform* transform = node.toTransform()) return model * transform->transform();
    if (node.nodeType().getName() != "Billboard") return model;

    // Turn local +Z towards the eye about axisOfRotation; a zero axis turns freely (the local Y
    // axis then stays as close to the eye's up as it can, taken here as local +Y).
    const vrml::Vec3d toEye = vrml::normalized(toLocal(model, eye), {0, 0, 1});
    const Vec3 a = vec3Field(node, "axisOfRotation", {0, 1, 0});
    const vrml::Vec3d axis{a[0], a[1], a[2]};
    Matrix4x4 turn;
    if (vrml::dot(axis, axis) < 1e-12) {
        const vrml::Vec3d z = toEye;
        const vrml::Vec3d x = vrml::normalized(vrml::cross({0, 1, 0}, z), {1, 0, 0});
        const vrml::Vec3d y = vrml::cross(z, x);
        for (int r = 0; r < 3; ++r) {
            turn(r, 0) = float(x[r]);
            turn(r, 1) = float(y[r]);
            turn(r, 2) = float(z[r]);
        }
        return model * turn;
    }
    const vrml::Vec3d k = vrml::normalized(axis, {0, 1, 0});
    // The eye direction and +Z projected onto the plane normal to the axis; the angle between them.
    auto flat = [&k](const vrml::Vec3d& v) {
        const double d = vrml::dot(v, k);
        return vrml::Vec3d{v[0] - d * k[0], v[1] - d * k[1], v[2] - d * k[2]};
    };
    const vrml::Vec3d from = flat({0, 0, 1}), to = flat(toEye);
    if (vrml::dot(from, from) < 1e-12 || vrml::dot(to, to) < 1e-12) return model;
    const double angle = std::atan2(vrml::dot(vrml::cross(from, to), k), vrml::dot(from, to));
    const float axisF[3] = {float(k[0]), float(k[1]), float(k[2])};
    turn.setToRotation(axisF, float(angle));
    return model * turn;
}

}  // namespace vrml::render
