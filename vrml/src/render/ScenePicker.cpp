/*
 * Casts rays against the scene's shapes and measures the scene's extent. ShapeWalk follows every
 * path from the root to each Shape, keeping the node path and model matrix, and calls back for
 * each Shape; pick and bounds supply those callbacks. meshFor caches each geometry node's mesh and
 * local box, keyed by node address and checked against a weak pointer and a change stamp. pick
 * moves the ray into each shape's space, rejects it by box, then tests each triangle, keeping the
 * nearest hit.
 */
#include "ScenePicker.h"

#include "FieldAccess.h"
#include "MeshBuilders.h"
#include "Traversal.h"

#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace vrml::render {
namespace {

using vrml::Vec3d;

// Points take the translation, directions do not; values pass through float because Matrix4x4
// works in floats.
Vec3d apply(const Matrix4x4& m, const Vec3d& v, bool point)
{
    const float in[3] = {float(v[0]), float(v[1]), float(v[2])};
    float out[3];
    if (point) m.transformPoint(in, out); else m.transformVector(in, out);
    return {out[0], out[1], out[2]};
}

// Slab test: the ray meets the box before `limit` (in ray parameter units).
bool meetsBox(const Vec3d& origin, const Vec3d& dir, const Vec3d& low, const Vec3d& high, double limit)
{
    // t0 starts at 0, so a box wholly behind the origin is missed; t1 starts at limit, so a box
    // beyond the best hit so far is skipped.
    double t0 = 0, t1 = limit;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this axis never crosses its pair of planes, so the origin must already
        // lie between them.
        if (std::abs(dir[i]) < 1e-300) {
            if (origin[i] < low[i] || origin[i] > high[i]) return false;
            continue;
        }
        // Origin x 0, direction x 1 and box x 2..3 give 2 and 3; the running interval narrows to
        // the overlap of all axes.
        double a = (low[i] - origin[i]) / dir[i], b = (high[i] - origin[i]) / dir[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Walks every path from the root to every Shape, with its coordinate system.
class ShapeWalk {
public:
    using Visit = std::function<void(VrmlNode& shape, const Matrix4x4& model, const vrml::NodePath& path)>;
    // forCollision: walk what the avatar collides with — not below a Collision node whose collide
    // is FALSE, and a Collision's proxy in place of its children.
    ShapeWalk(const Vec3d& eye, Visit visit, bool forCollision = false)
        : eye_(eye), visit_(std::move(visit)), forCollision_(forCollision) {}

    // path_ holds the nodes from the root to node while it and its descendants are visited.
    void walk(VrmlNode* node, const Matrix4x4& model, int depth)
    {
        // The visit count belongs to this ShapeWalk, so each pick or bounds call starts afresh.
        if (!node || depth > kMaxDepth || ++visits_ > kMaxVisits) return;
        path_.push_back(node);
        if (node->nodeType().getName() == "Shape") {
            visit_(*node, model, path_);
        } else if (forCollision_ && node->nodeType().getName() == "Collision") {
            // collide FALSE hides the whole subtree from collision.
            if (boolField(*node, "collide", true)) {
                // The proxy and the children keep the Collision node's own matrix; childSpace is
                // not applied on this path.
                if (VrmlNode* proxy = nodeField(*node, "proxy")) walk(proxy, model, depth + 1);
                else
                    for (VrmlNode* child : shownChildren(*node, model, eye_)) walk(child, model, depth + 1);
            }
        } else {
            const Matrix4x4 inner = childSpace(*node, model, eye_);
            for (VrmlNode* child : shownChildren(*node, model, eye_)) walk(child, inner, depth + 1);
        }
        // Popping keeps path_ equal to the caller's path when walk returns.
        path_.pop_back();
    }

private:
    Vec3d eye_;
    Visit visit_;
    bool forCollision_;
    vrml::NodePath path_;
    std::size_t visits_ = 0;
};

}  // namespace

// Rebuilds when the entry is missing, its stamp differs or the node at that address is not the one
// cached; null when no mesh can be made.
const ScenePicker::Cached* ScenePicker::meshFor(VrmlNode& geometry)
{
    const std::uint64_t stamp = geometryStamp(geometry);
    auto it = meshes_.find(&geometry);
    // A freed node's address can be taken by a new node; lock then yields a different node or
    // none, and the entry is rebuilt.
    if (it != meshes_.end() && it->second.stamp == stamp && it->second.node.lock().get() == &geometry)
        return &it->second;
    std::optional<Mesh> mesh = meshOf(geometry);
    if (!mesh) return nullptr;
    Cached& c = meshes_[&geometry];
    c.node = geometry.weak_from_this();
    c.stamp = stamp;
    c.mesh = std::move(*mesh);
    // The box starts inverted, so the first vertex sets both ends; a mesh without vertices keeps
    // low above high.
    c.low = {1e300, 1e300, 1e300};
    c.high = {-1e300, -1e300, -1e300};
    const std::vector<float>& v = c.mesh.vertices;
    // Only the first three floats of each vertex, its position, enter the box.
    for (std::size_t i = 0; i + 3 <= v.size(); i += Mesh::kFloatsPerVertex)
        for (int k = 0; k < 3; ++k) {
            c.low[k] = std::min(c.low[k], double(v[i + k]));
            c.high[k] = std::max(c.high[k], double(v[i + k]));
        }
    // Worlds of many thousand boxes and spheres are common; keeping each one's triangles would cost
    // far more memory than making them again for the few a ray comes near.
    const std::string& type = geometry.nodeType().getName();
    c.primitive = type == "Box" || type == "Sphere" || type == "Cone" || type == "Cylinder";
    // Vertices are dropped only after the box is computed from them.
    if (c.primitive) c.mesh.vertices = {};
    return &c;
}

// scratch must outlive the returned reference; a failed rebuild gives an empty mesh.
const Mesh& ScenePicker::trianglesOf(const Cached& cached, VrmlNode& geometry, Mesh& scratch)
{
    if (!cached.primitive) return cached.mesh;
    scratch = meshOf(geometry).value_or(Mesh{});
    return scratch;
}

std::optional<PickHit> ScenePicker::pick(VrmlScene& scene, const Ray& ray, const Vec3d& eye, double maxDistance,
                                         bool forCollision)
{
    std::optional<PickHit> best;
    // bestT shrinks with each hit, so later boxes and triangles beyond the nearest hit are
    // rejected early.
    double bestT = maxDistance;
    ShapeWalk walk(eye, [&](VrmlNode& shape, const Matrix4x4& model, const vrml::NodePath& path) {
        VrmlNode* geometry = nodeField(shape, "geometry");
        const Cached* cached = geometry ? meshFor(*geometry) : nullptr;
        if (!cached || cached->mesh.primitive != Primitive::Triangles) return;
        Mesh scratch;
        Matrix4x4 inverse;
        // A shape whose matrix cannot be inverted, as with a zero scale, is skipped.
        if (!model.inverse(inverse)) return;
        // The direction is carried over unnormalised, so the ray parameter means the same distance
        // in the shape's coordinates as in the world's.
        const Vec3d o = apply(inverse, ray.origin, true), d = apply(inverse, ray.direction, false);
        if (!meetsBox(o, d, cached->low, cached->high, bestT)) return;
        const std::vector<float>& v = trianglesOf(*cached, *geometry, scratch).vertices;
        constexpr std::size_t stride = Mesh::kFloatsPerVertex;
        // Each three consecutive vertices form a triangle; a trailing partial triangle is ignored.
        for (std::size_t t = 0; t + 3 * stride <= v.size(); t += 3 * stride) {
            const float* a = &v[t];
            const float* b = &v[t + stride];
            const float* c = &v[t + 2 * stride];
            const Vec3d e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // Möller–Trumbore intersection: a det near zero means the ray runs parallel to the
            // triangle's plane.
            const Vec3d p = vrml::cross(d, e2);
            const double det = vrml::dot(e1, p);
            if (std::abs(det) < 1e-18) continue;
            const Vec3d s{o[0] - a[0], o[1] - a[1], o[2] - a[2]};
            // u and w weigh b and c; the hit is inside when both are non-negative and sum to at
            // most 1.
            const double u = vrml::dot(s, p) / det;
            if (u < 0 || u > 1) continue;
            const Vec3d q = vrml::cross(s, e1);
            const double w = vrml::dot(d, q) / det;
            if (w < 0 || u + w > 1) continue;
            const double hitT = vrml::dot(e2, q) / det;
            // Hits at or behind the origin (up to 1e-9) are ignored, as are those not nearer than
            // the best.
            if (hitT <= 1e-9 || hitT >= bestT) continue;
            bestT = hitT;
            PickHit hit;
            hit.path = path;
            hit.model = model;
            hit.distance = hitT;
            hit.point = {ray.origin[0] + hitT * ray.direction[0], ray.origin[1] + hitT * ray.direction[1],
                         ray.origin[2] + hitT * ray.direction[2]};
            // Because d keeps the scale of the inverse, the same hitT gives both the world and the
            // local point.
            hit.localPoint = {o[0] + hitT * d[0], o[1] + hitT * d[1], o[2] + hitT * d[2]};
            const double r = 1 - u - w;
            Vec3d n;
            // Normal and texture coordinate are blended with weights r, u and w from floats 3–5
            // and 9–10 of each vertex.
            for (int k = 0; k < 3; ++k) n[k] = r * a[3 + k] + u * b[3 + k] + w * c[3 + k];
            // The face normal from the edges, or else +z, is passed as the alternative to the
            // interpolated normal.
            hit.localNormal = vrml::normalized(n, vrml::normalized(vrml::cross(e1, e2), {0, 0, 1}));
            for (int k = 0; k < 2; ++k) hit.texCoord[k] = float(r * a[9 + k] + u * b[9 + k] + w * c[9 + k]);
            best = std::move(hit);
        }
    }, forCollision);
    if (VrmlNode* root = scene.getRoot()) walk.walk(root, Matrix4x4(), 0);
    return best;
}

std::optional<std::pair<Vec3d, Vec3d>> ScenePicker::bounds(VrmlScene& scene, const Vec3d& eye)
{
    Vec3d low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    bool any = false;
    ShapeWalk walk(eye, [&](VrmlNode& shape, const Matrix4x4& model, const vrml::NodePath&) {
        VrmlNode* geometry = nodeField(shape, "geometry");
        const Cached* cached = geometry ? meshFor(*geometry) : nullptr;
        // Shapes without a mesh, or with a box still inverted, add nothing.
        if (!cached || cached->low[0] > cached->high[0]) return;
        for (int corner = 0; corner < 8; ++corner) {
            // Bits 0, 1 and 2 of corner choose high or low in x, y and z: corner 5 (binary 101) is
            // high x, low y, high z; all eight are transformed because a rotated box's extremes
            // can lie at any of them.
            const Vec3d p{(corner & 1) ? cached->high[0] : cached->low[0], (corner & 2) ? cached->high[1] : cached->low[1],
                          (corner & 4) ? cached->high[2] : cached->low[2]};
            const Vec3d w = apply(model, p, true);
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], w[k]);
                high[k] = std::max(high[k], w[k]);
            }
        }
        any = true;
    });
    if (VrmlNode* root = scene.getRoot()) walk.walk(root, Matrix4x4(), 0);
    // With no box found, nothing is returned instead of the inverted starting box.
    if (!any) return std::nullopt;
    return std::make_pair(low, high);
}

}  // namespace vrml::render
