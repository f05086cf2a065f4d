/*
 * Builds the triangle mesh of an IndexedFaceSet node. Its fields are read first. Then coordIndex
 * is walked one face at a time into Corner records that carry position, colour, normal and texture
 * coordinate, and each face that survives gets a Face entry with its unit normal. After all faces
 * are read, missing texture coordinates are spread over the bounding box and missing normals are
 * smoothed, since both need every kept corner. Last, each face is fanned or tessellated into the
 * Mesh.
 */
#include "FaceSetMesh.h"

#include "FieldAccess.h"
#include "PolygonTessellator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vrml::render {
namespace {

// Accepts either an MFVec3f or an MFColor field, so the same reader serves Coordinate, Normal and
// Color nodes.
const std::vector<float>* pointsOf(const VrmlNode* holder, std::string_view field)
{
    if (!holder) return nullptr;
    const auto* f = fieldOf<VrmlMFVec3f>(*holder, field);
    if (f) return &f->data();
    const auto* c = fieldOf<VrmlMFColor>(*holder, field);
    return c ? &c->data() : nullptr;
}

const std::vector<float>* pairsOf(const VrmlNode* holder, std::string_view field)
{
    const auto* f = holder ? fieldOf<VrmlMFVec2f>(*holder, field) : nullptr;
    return f ? &f->data() : nullptr;
}

// Returns a reference to a static empty list when the field is missing, so callers can hold a
// reference in either case.
const std::vector<std::int32_t>& indicesOf(const VrmlNode& node, std::string_view field)
{
    static const std::vector<std::int32_t> none;
    const auto* f = fieldOf<VrmlMFInt32>(node, field);
    return f ? f->data() : none;
}

// N floats at index i of a packed list, or nothing when i is outside it.
template <std::size_t N> bool lookup(const std::vector<float>* list, std::int64_t i, std::array<float, N>& out)
{
    // The count of entries rounds down, so a trailing partial entry is never read. For example, 7
    // floats hold 2 Vec3 entries, and i = 2 fails.
    if (!list || i < 0 || static_cast<std::size_t>(i) >= list->size() / N) return false;
    const float* p = list->data() + N * static_cast<std::size_t>(i);
    for (std::size_t k = 0; k < N; ++k) out[k] = p[k];
    return true;
}

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 unit(const Vec3& n)
{
    const float len = std::sqrt(dot(n, n));
    // The negated comparison also catches NaN. The zero vector that comes back is used by callers
    // to mean "no direction".
    if (!(len > 1e-12f) || !std::isfinite(len)) return {0, 0, 0};
    return {n[0] / len, n[1] / len, n[2] / len};
}

// Sums Newell's terms over every edge, so it also works for non-planar or concave polygons. For
// example, (0,0,0),(1,0,0),(0,1,0) gives (0,0,1): counterclockwise seen from +z.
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
    return unit(n);
}

struct Corner {
    std::int32_t coord;   // the coordinate index, which decides what shares a smooth normal
    Vec3 p, n, c;
    Vec2 uv;
    // Set when a given normal was found for this corner. Such corners keep it and are left alone
    // by smoothNormals.
    bool hasNormal;
};

struct Face {
    std::size_t first, count;   // its corners
    // The unit Newell normal, never zero, because faces of no area are dropped before a Face is
    // made.
    Vec3 normal;
};

// Where no TextureCoordinate is given, the texture spans the bounding box: s along its longest
// side, t along the second longest (the earlier axis of x, y, z wins a tie), both scaled by the
// longest side so that the texture keeps its proportions.
void defaultTextureCoordinates(std::vector<Corner>& corners)
{
    // Non-finite coordinates are left out of the box. An axis with no finite value gets size 0.
    Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
    for (const Corner& c : corners)
        for (std::size_t k = 0; k < 3; ++k)
            if (std::isfinite(c.p[k])) low[k] = std::min(low[k], c.p[k]), high[k] = std::max(high[k], c.p[k]);
    Vec3 size{};
    for (std::size_t k = 0; k < 3; ++k) size[k] = high[k] >= low[k] ? high[k] - low[k] : 0;
    int axes[3] = {0, 1, 2};
    std::stable_sort(axes, axes + 3, [&](int a, int b) { return size[static_cast<std::size_t>(a)] > size[static_cast<std::size_t>(b)]; });
    const auto s = static_cast<std::size_t>(axes[0]), t = static_cast<std::size_t>(axes[1]);
    // For example, a box of size 4 × 2 × 1 picks s = x and t = y with scale 1/4, so a corner at
    // the box's far x,y corner gets uv (1, 0.5).
    const float scale = size[s] > 0 ? 1.0f / size[s] : 0.0f;
    for (Corner& c : corners) c.uv = {(c.p[s] - low[s]) * scale, (c.p[t] - low[t]) * scale};
}

// Each corner without a given normal gets the average normal of the faces around its coordinate
// that meet its own face at less than the crease angle (its face's normal alone when none do).
void smoothNormals(std::vector<Corner>& corners, const std::vector<Face>& faces, float creaseAngle)
{
    // Each face is listed once per coordinate. Faces are visited in order, so a repeat within the
    // same face is always the list's last entry.
    std::unordered_map<std::int32_t, std::vector<std::size_t>> facesAt;   // coordinate -> faces
    if (creaseAngle > 0)
        for (std::size_t f = 0; f < faces.size(); ++f)
            for (std::size_t k = faces[f].first; k < faces[f].first + faces[f].count; ++k) {
                auto& list = facesAt[corners[k].coord];
                if (list.empty() || list.back() != f) list.push_back(f);
            }
    // Angles of pi or more give a limit of -1, so every face around the coordinate is averaged.
    // The 1e-5 tolerance keeps faces at exactly the crease angle.
    const float limit = std::cos(std::min(creaseAngle, 3.14159265f));
    for (const Face& face : faces)
        for (std::size_t k = face.first; k < face.first + face.count; ++k) {
            Corner& corner = corners[k];
            if (corner.hasNormal) continue;
            corner.n = face.normal;
            if (creaseAngle <= 0) continue;
            // The corner's own face always passes, since its dot with itself is 1.
            Vec3 sum{0, 0, 0};
            for (std::size_t f : facesAt[corner.coord]) {
                const Vec3& other = faces[f].normal;
                if (dot(other, face.normal) + 1e-5f < limit) continue;
                for (std::size_t i = 0; i < 3; ++i) sum[i] += other[i];
            }
            const Vec3 smooth = unit(sum);
            // Opposite normals can cancel to zero, and then the face normal set above stays.
            if (smooth != Vec3{0, 0, 0}) corner.n = smooth;
        }
}

Corner blend(const std::vector<Corner>& face, const BlendedCorner& b)
{
    // Sums the four source corners by weight. The result is marked as having a normal, and it
    // takes its coordinate from the first source.
    Corner out{face[static_cast<std::size_t>(b.source[0])].coord, {}, {}, {}, {}, true};
    for (int i = 0; i < 4; ++i) {
        const Corner& c = face[static_cast<std::size_t>(b.source[i])];
        const float w = b.weight[i];
        for (std::size_t k = 0; k < 3; ++k) {
            out.p[k] += w * c.p[k];
            out.n[k] += w * c.n[k];
            out.c[k] += w * c.c[k];
        }
        for (std::size_t k = 0; k < 2; ++k) out.uv[k] += w * c.uv[k];
    }
    return out;
}

void addCorner(Mesh& mesh, const Corner& c) { mesh.addVertex(c.p, c.n, c.c, c.uv); }

}  // namespace

Mesh faceSetMesh(const VrmlNode& ifs)
{
    Mesh mesh;
    mesh.solid = boolField(ifs, "solid", true);
    const bool ccw = boolField(ifs, "ccw", true);
    const bool convex = boolField(ifs, "convex", true);
    const float creaseAngle = floatField(ifs, "creaseAngle", 0);
    const std::vector<float>* points = pointsOf(nodeField(ifs, "coord"), "point");
    const std::vector<float>* colors = pointsOf(nodeField(ifs, "color"), "color");
    const std::vector<float>* normals = pointsOf(nodeField(ifs, "normal"), "vector");
    const std::vector<float>* texCoords = pairsOf(nodeField(ifs, "texCoord"), "point");
    const bool colorPerVertex = boolField(ifs, "colorPerVertex", true);
    const bool normalPerVertex = boolField(ifs, "normalPerVertex", true);
    const auto& coordIndex = indicesOf(ifs, "coordIndex");
    const auto& colorIndex = indicesOf(ifs, "colorIndex");
    const auto& normalIndex = indicesOf(ifs, "normalIndex");
    const auto& texCoordIndex = indicesOf(ifs, "texCoordIndex");
    mesh.hasColors = colors != nullptr;
    // hasColors is set before this early return, so a node without coordinates still reports its
    // colours.
    if (!points) return mesh;

    // Per-vertex attributes follow coordIndex position by position when their own index list is
    // given, else they use the coordinate indices; per-face ones take the face number through their
    // index list when there is one.
    auto vertexIndex = [&](const std::vector<std::int32_t>& index, std::size_t position) -> std::int64_t {
        // A shorter index list gives -1 past its end, which lookup rejects. The attribute then
        // falls back to white, or to a computed normal.
        return index.empty() ? coordIndex[position] : (position < index.size() ? index[position] : -1);
    };
    auto faceIndex = [&](const std::vector<std::int32_t>& index, std::size_t face) -> std::int64_t {
        return index.empty() ? static_cast<std::int64_t>(face) : (face < index.size() ? index[face] : -1);
    };

    std::vector<Corner> corners;
    std::vector<Face> faces;
    std::vector<Vec3> positions;
    std::size_t faceNumber = 0;
    // faceNumber advances for every run between -1 separators, including skipped faces, so
    // per-face colour and normal indices stay aligned with the file.
    for (std::size_t start = 0; start < coordIndex.size(); ++faceNumber) {
        std::size_t end = start;
        while (end < coordIndex.size() && coordIndex[end] >= 0) ++end;
        const std::size_t first = corners.size();
        bool broken = false;
        for (std::size_t k = start; k < end && !broken; ++k) {
            Corner corner{coordIndex[k], {}, {}, {1, 1, 1}, {0, 0}, false};
            // One coordinate index out of range marks the face broken and stops reading it, so the
            // whole face is dropped below.
            broken = !lookup(points, coordIndex[k], corner.p);
            if (colors && !lookup(colors, colorPerVertex ? vertexIndex(colorIndex, k) : faceIndex(colorIndex, faceNumber), corner.c))
                corner.c = {1, 1, 1};
            corner.hasNormal = normals && lookup(normals, normalPerVertex ? vertexIndex(normalIndex, k)
                                                                          : faceIndex(normalIndex, faceNumber), corner.n);
            if (texCoords) lookup(texCoords, vertexIndex(texCoordIndex, k), corner.uv);
            corners.push_back(corner);
        }
        // Steps past the -1 separator. A last face without a trailing -1 leaves start beyond the
        // end and ends the loop.
        start = end + 1;
        if (broken || corners.size() - first < 3) {
            corners.resize(first);
            continue;
        }
        // Reversing all the corner records together flips the winding with every attribute
        // attached, before the normal is taken, so clockwise faces are stored as counterclockwise.
        if (!ccw) std::reverse(corners.begin() + static_cast<std::ptrdiff_t>(first), corners.end());
        positions.clear();
        for (std::size_t k = first; k < corners.size(); ++k) positions.push_back(corners[k].p);
        const Vec3 normal = newellNormal(positions);
        if (normal == Vec3{0, 0, 0}) {   // no area
            corners.resize(first);
            continue;
        }
        faces.push_back({first, corners.size() - first, normal});
    }
    // Runs over the kept corners only, since dropped faces were resized away.
    if (!texCoords) defaultTextureCoordinates(corners);
    // Must follow the face loop, because smoothing needs every face around each coordinate.
    smoothNormals(corners, faces, creaseAngle);

    std::vector<Corner> face;
    for (const Face& f : faces) {
        face.assign(corners.begin() + static_cast<std::ptrdiff_t>(f.first),
                    corners.begin() + static_cast<std::ptrdiff_t>(f.first + f.count));
        if (convex || face.size() == 3) {
            // Fans from corner 0. A pentagon gives (0,1,2), (0,2,3), (0,3,4).
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                for (const Corner* c : {&face[0], &face[k], &face[k + 1]}) addCorner(mesh, *c);
            continue;
        }
        positions.clear();
        for (const Corner& c : face) positions.push_back(c.p);
        const Tessellation tess = tessellatePolygon(positions, f.normal);
        for (int index : tess.triangles) {
            // Indices past the face's corners name blended corners. For example, with 6 corners,
            // index 7 is blended[1].
            if (index < static_cast<int>(face.size())) addCorner(mesh, face[static_cast<std::size_t>(index)]);
            else addCorner(mesh, blend(face, tess.blended[static_cast<std::size_t>(index) - face.size()]));
        }
    }
    return mesh;
}

}  // namespace vrml::render
