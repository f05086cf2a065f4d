#include "FaceSetMesh.h"

#include "FieldAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vrml::render {
namespace {

const std::vector<float>* pointsOf(const VrmlNode* holder, std::string_view field)
{
    if (!holder) return nullptr;
    const auto* f = fieldOf<VrmlMFVec3f>(*holder, field);
    if (f) return &f->data();
    const auto* c = fieldOf<VrmlMFColor>(*holder, field);
    return c ? &c->data() : nullptr;
}

const std::vector<std::int32_t>& indicesOf(const VrmlNode& node, std::string_view field)
{
    static const std::vector<std::int32_t> none;
    const auto* f = fieldOf<VrmlMFInt32>(node, field);
    return f ? f->data() : none;
}

// Three floats at index i of a packed list, or nothing when i is outside it.
bool lookup(const std::vector<float>* list, std::int64_t i, Vec3& out)
{
    if (!list || i < 0 || static_cast<std::size_t>(i) >= list->size() / 3) return false;
    const float* p = list->data() + 3 * i;
    out = {p[0], p[1], p[2]};
    return true;
}

Vec3 newellNormal(const std::vector<Vec3>& poly)
{
    Vec3 n{0, 0, 0};
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec3& a = poly[i];
        const Vec3& b = poly[(i + 1) % poly.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 1e-12f) || !std::isfinite(len)) return {0, 0, 0};
    return {n[0] / len, n[1] / len, n[2] / len};
}

}  // namespace

Mesh faceSetMesh(const VrmlNode& ifs)
{
    Mesh mesh;
    mesh.solid = boolField(ifs, "solid", true);
    const bool ccw = boolField(ifs, "ccw", true);
    const std::vector<float>* points = pointsOf(nodeField(ifs, "coord"), "point");
    const std::vector<float>* colors = pointsOf(nodeField(ifs, "color"), "color");
    const std::vector<float>* normals = pointsOf(nodeField(ifs, "normal"), "vector");
    const bool colorPerVertex = boolField(ifs, "colorPerVertex", true);
    const bool normalPerVertex = boolField(ifs, "normalPerVertex", true);
    const auto& coordIndex = indicesOf(ifs, "coordIndex");
    const auto& colorIndex = indicesOf(ifs, "colorIndex");
    const auto& normalIndex = indicesOf(ifs, "normalIndex");
    mesh.hasColors = colors != nullptr;
    if (!points) return mesh;

    // Per-vertex attributes follow coordIndex position by position when their own index list is
    // given, else they use the coordinate indices; per-face ones take the face number through their
    // index list when there is one.
    auto attribute = [&](const std::vector<float>* list, const std::vector<std::int32_t>& index, bool perVertex,
                         std::size_t position, std::size_t face, Vec3& out) {
        if (perVertex) {
            std::int64_t i = index.empty() ? coordIndex[position]
                                           : (position < index.size() ? index[position] : -1);
            return lookup(list, i, out);
        }
        std::int64_t i = index.empty() ? static_cast<std::int64_t>(face)
                                       : (face < index.size() ? index[face] : -1);
        return lookup(list, i, out);
    };

    struct Corner { Vec3 p, n, c; bool hasNormal; };
    std::vector<Corner> face;
    std::vector<Vec3> positions;
    std::size_t faceNumber = 0;
    for (std::size_t start = 0; start < coordIndex.size(); ++faceNumber) {
        std::size_t end = start;
        while (end < coordIndex.size() && coordIndex[end] >= 0) ++end;
        face.clear();
        bool broken = false;
        for (std::size_t k = start; k < end; ++k) {
            Corner corner{};
            if (!lookup(points, coordIndex[k], corner.p)) { broken = true; break; }
            corner.c = {1, 1, 1};
            if (colors && !attribute(colors, colorIndex, colorPerVertex, k, faceNumber, corner.c)) corner.c = {1, 1, 1};
            corner.hasNormal = normals && attribute(normals, normalIndex, normalPerVertex, k, faceNumber, corner.n);
            face.push_back(corner);
        }
        start = end + 1;
        if (broken || face.size() < 3) continue;
        if (!ccw) std::reverse(face.begin(), face.end());
        positions.clear();
        for (const Corner& c : face) positions.push_back(c.p);
        const Vec3 faceNormal = newellNormal(positions);
        if (faceNormal == Vec3{0, 0, 0}) continue;   // no area
        for (std::size_t k = 1; k + 1 < face.size(); ++k)
            for (const Corner* c : {&face[0], &face[k], &face[k + 1]})
                mesh.addVertex(c->p, c->hasNormal ? c->n : faceNormal, c->c);
    }
    return mesh;
}

}  // namespace vrml::render
