#include "GridMeshes.h"

#include "FieldAccess.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vrml::render {
namespace {

constexpr float kPi = 3.14159265358979f;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 crossf(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dotf(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 unitf(const Vec3& v)
{
    const float len = std::sqrt(dotf(v, v));
    if (!(len > 1e-12f) || !std::isfinite(len)) return {0, 0, 0};
    return {v[0] / len, v[1] / len, v[2] / len};
}

// A grid of rows × cols vertices; quad (r, c) spans rows r, r+1 and columns c, c+1.
struct Grid {
    int rows = 0, cols = 0;
    std::vector<Vec3> points;                  // rows × cols
    std::vector<Vec2> texCoords;               // rows × cols
    std::vector<Vec3> colors;                  // per vertex (rows × cols) or per quad, or none
    bool colorPerVertex = true;
    std::vector<Vec3> normals;                 // given: per vertex or per quad, or none
    bool normalPerVertex = true;
    bool flip = false;                         // reverse the winding (and the normals)
    float creaseAngle = 0;

    std::size_t at(int r, int c) const { return static_cast<std::size_t>(r) * cols + c; }
    std::size_t quad(int r, int c) const { return static_cast<std::size_t>(r) * (cols - 1) + c; }
};

void addGrid(Mesh& mesh, const Grid& g)
{
    if (g.rows < 2 || g.cols < 2) return;
    std::vector<Vec3> faceNormals(static_cast<std::size_t>((g.rows - 1) * (g.cols - 1)));
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c + 1 < g.cols; ++c) {
            const Vec3 &a = g.points[g.at(r, c)], &b = g.points[g.at(r, c + 1)], &cc = g.points[g.at(r + 1, c + 1)],
                       &d = g.points[g.at(r + 1, c)];
            Vec3 n = unitf(crossf(sub(cc, a), sub(d, b)));   // the quad's diagonals: robust for bent quads
            if (g.flip) n = {-n[0], -n[1], -n[2]};
            faceNormals[g.quad(r, c)] = n;
        }
    const float cosCrease = std::cos(std::clamp(g.creaseAngle, 0.0f, kPi));
    // A corner's normal: the faces around it that meet its own face within the crease angle.
    auto cornerNormal = [&](int vr, int vc, const Vec3& own) {
        if (g.creaseAngle <= 0) return own;
        Vec3 sum{0, 0, 0};
        for (int r = vr - 1; r <= vr; ++r)
            for (int c = vc - 1; c <= vc; ++c) {
                if (r < 0 || c < 0 || r + 1 >= g.rows || c + 1 >= g.cols) continue;
                const Vec3& n = faceNormals[g.quad(r, c)];
                if (dotf(n, own) >= cosCrease - 1e-6f)
                    for (int k = 0; k < 3; ++k) sum[k] += n[k];
            }
        const Vec3 u = unitf(sum);
        return u == Vec3{0, 0, 0} ? own : u;
    };
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c + 1 < g.cols; ++c) {
            const std::size_t q = g.quad(r, c);
            const Vec3 face = faceNormals[q];
            if (face == Vec3{0, 0, 0}) continue;   // no area
            const int corners[4][2] = {{r, c}, {r, c + 1}, {r + 1, c + 1}, {r + 1, c}};
            const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
            const int flipped[2][3] = {{0, 2, 1}, {0, 3, 2}};
            for (const auto& tri : g.flip ? flipped : order)
                for (int k : tri) {
                    const int vr = corners[k][0], vc = corners[k][1];
                    const std::size_t v = g.at(vr, vc);
                    Vec3 n = cornerNormal(vr, vc, face);
                    if (!g.normals.empty()) {
                        const std::size_t i = g.normalPerVertex ? v : q;
                        if (i < g.normals.size()) n = g.normals[i];
                    }
                    Vec3 color{1, 1, 1};
                    if (!g.colors.empty()) {
                        const std::size_t i = g.colorPerVertex ? v : q;
                        if (i < g.colors.size()) color = g.colors[i];
                    }
                    mesh.addVertex(g.points[v], n, color, g.texCoords[v]);
                }
        }
}

// Entries 0.. of a packed list as Vec3s (as many as there are, at most count).
std::vector<Vec3> vec3s(const std::vector<float>* list, std::size_t count)
{
    std::vector<Vec3> out;
    if (!list) return out;
    for (std::size_t i = 0; i < count && (i + 1) * 3 <= list->size(); ++i)
        out.push_back({(*list)[3 * i], (*list)[3 * i + 1], (*list)[3 * i + 2]});
    return out;
}

std::vector<Vec2> vec2s(const VrmlNode& node, const char* field)
{
    std::vector<Vec2> out;
    const auto* f = fieldOf<VrmlMFVec2f>(node, field);
    if (!f) return out;
    for (std::size_t i = 0; i < f->size(); ++i) out.push_back({(*f)[i][0], (*f)[i][1]});
    return out;
}

// Grids larger than this are refused: their height lists would have to be as long anyway, but the
// dimensions alone must not make us allocate.
constexpr std::int64_t kMaxGridVertices = 16'000'000;

}  // namespace

Mesh elevationGridMesh(const VrmlNode& eg)
{
    Mesh mesh;
    mesh.solid = boolField(eg, "solid", true);
    const std::int64_t nx = intField(eg, "xDimension", 0), nz = intField(eg, "zDimension", 0);
    const float dx = floatField(eg, "xSpacing", 1), dz = floatField(eg, "zSpacing", 1);
    const auto* heights = fieldOf<VrmlMFFloat>(eg, "height");
    // The heights must cover the grid; a short list leaves the grid undrawn rather than half made up.
    if (nx < 2 || nz < 2 || nx * nz > kMaxGridVertices || !heights || heights->size() < static_cast<std::size_t>(nx * nz))
        return mesh;
    Grid g;
    g.rows = static_cast<int>(nz);
    g.cols = static_cast<int>(nx);
    const std::vector<Vec2> texCoords = [&] {
        VrmlNode* tc = nodeField(eg, "texCoord");
        return tc ? vec2s(*tc, "point") : std::vector<Vec2>{};
    }();
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            const std::size_t v = g.at(j, i);
            g.points.push_back({dx * i, (*heights)[v][0], dz * j});
            g.texCoords.push_back(v < texCoords.size() ? texCoords[v]
                                                        : Vec2{float(i) / float(nx - 1), float(j) / float(nz - 1)});
        }
    const std::size_t vertices = static_cast<std::size_t>(nx * nz), quads = static_cast<std::size_t>((nx - 1) * (nz - 1));
    g.colorPerVertex = boolField(eg, "colorPerVertex", true);
    g.colors = vec3s(packedFloats(nodeField(eg, "color"), "color"), g.colorPerVertex ? vertices : quads);
    mesh.hasColors = !g.colors.empty();
    g.normalPerVertex = boolField(eg, "normalPerVertex", true);
    g.normals = vec3s(packedFloats(nodeField(eg, "normal"), "vector"), g.normalPerVertex ? vertices : quads);
    g.creaseAngle = floatField(eg, "creaseAngle", 0);
    // Rows run along +z and columns along +x: as laid out, the quads face down; ccw faces them up.
    g.flip = boolField(eg, "ccw", true);
    addGrid(mesh, g);
    return mesh;
}

Mesh extrusionMesh(const VrmlNode& ex)
{
    Mesh mesh;
    mesh.solid = boolField(ex, "solid", true);
    std::vector<Vec2> section = vec2s(ex, "crossSection");
    const std::vector<Vec3> spine = vec3s(packedFloats(&ex, "spine"), 1'000'000);
    if (section.size() < 2 || spine.size() < 2 || section.size() * spine.size() > kMaxGridVertices) return mesh;
    const std::vector<Vec2> scales = vec2s(ex, "scale");
    std::vector<std::array<float, 4>> orientations;
    if (const auto* o = fieldOf<VrmlMFRotation>(ex, "orientation"))
        for (std::size_t i = 0; i < o->size(); ++i) orientations.push_back({(*o)[i][0], (*o)[i][1], (*o)[i][2], (*o)[i][3]});

    // The spine-aligned cross-section plane at each spine point: Y along the spine, Z normal to
    // the bend, X completing the frame. A straight spine keeps one frame throughout.
    const std::size_t n = spine.size();
    const bool closedSpine = n > 2 && spine.front() == spine.back();
    std::vector<Vec3> ys(n), zs(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 y;
        if (i == 0) y = closedSpine ? sub(spine[1], spine[n - 2]) : sub(spine[1], spine[0]);
        else if (i + 1 == n) y = closedSpine ? sub(spine[1], spine[n - 2]) : sub(spine[n - 1], spine[n - 2]);
        else y = sub(spine[i + 1], spine[i - 1]);
        ys[i] = unitf(y);
        Vec3 z{0, 0, 0};
        if (i > 0 && i + 1 < n) z = unitf(crossf(sub(spine[i + 1], spine[i]), sub(spine[i - 1], spine[i])));
        else if (closedSpine) z = unitf(crossf(sub(spine[1], spine[0]), sub(spine[n - 2], spine[0])));
        zs[i] = z;
    }
    // Points where the spine does not bend take the nearest bend's Z; none anywhere: turn the
    // standard frame so that its Y follows the spine.
    std::optional<Vec3> firstZ;
    for (const Vec3& z : zs)
        if (z != Vec3{0, 0, 0}) { firstZ = z; break; }
    Vec3 last = firstZ.value_or(Vec3{0, 0, 1});
    for (std::size_t i = 0; i < n; ++i) {
        if (zs[i] == Vec3{0, 0, 0}) zs[i] = last;
        else if (i > 0 && dotf(zs[i], last) < 0) zs[i] = {-zs[i][0], -zs[i][1], -zs[i][2]};   // no flip-flop
        last = zs[i];
    }
    if (!firstZ) {
        // Straight spine: rotate (0 1 0) onto its direction and take that rotation's Z.
        Vec3 dir{0, 1, 0};
        for (const Vec3& y : ys)
            if (y != Vec3{0, 0, 0}) { dir = y; break; }
        const Vec3 axis = crossf({0, 1, 0}, dir);
        const float s = std::sqrt(dotf(axis, axis)), c = dir[1];
        Vec3 z{0, 0, 1};
        if (s > 1e-6f) {
            const Vec3 k = unitf(axis);
            const float angle = std::atan2(s, c);
            // Rodrigues on (0 0 1).
            const Vec3 v{0, 0, 1};
            const Vec3 kv = crossf(k, v);
            const float kd = dotf(k, v);
            for (int m = 0; m < 3; ++m) z[m] = v[m] * std::cos(angle) + kv[m] * std::sin(angle) + k[m] * kd * (1 - std::cos(angle));
        } else if (c < 0) {
            z = {0, 0, -1};
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (ys[i] == Vec3{0, 0, 0}) ys[i] = dir;
            zs[i] = z;
        }
    }

    auto placed = [&](std::size_t j, const Vec2& p) {
        const Vec2 s = scales.empty() ? Vec2{1, 1} : scales[std::min(j, scales.size() - 1)];
        Vec3 local{p[0] * s[0], 0, p[1] * s[1]};
        if (!orientations.empty()) {
            const auto& o = orientations[std::min(j, orientations.size() - 1)];
            const Vec3 k = unitf({o[0], o[1], o[2]});
            if (k != Vec3{0, 0, 0}) {
                const Vec3 kv = crossf(k, local);
                const float kd = dotf(k, local), c = std::cos(o[3]), sn = std::sin(o[3]);
                for (int m = 0; m < 3; ++m) local[m] = local[m] * c + kv[m] * sn + k[m] * kd * (1 - c);
            }
        }
        const Vec3 y = ys[j] == Vec3{0, 0, 0} ? Vec3{0, 1, 0} : ys[j], z = zs[j], x = unitf(crossf(y, z));
        Vec3 out;
        for (int m = 0; m < 3; ++m) out[m] = spine[j][m] + x[m] * local[0] + y[m] * local[1] + z[m] * local[2];
        return out;
    };

    // Texture coordinates run along the cross-section (s) and the spine (t) by length.
    auto fractions = [](const auto& pts, auto distance) {
        std::vector<float> f(pts.size(), 0);
        for (std::size_t i = 1; i < pts.size(); ++i) f[i] = f[i - 1] + distance(pts[i - 1], pts[i]);
        const float total = f.back();
        for (float& v : f) v = total > 0 ? v / total : 0;
        return f;
    };
    const std::vector<float> sFrac = fractions(section, [](const Vec2& a, const Vec2& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); });
    const std::vector<float> tFrac = fractions(spine, [](const Vec3& a, const Vec3& b) { return std::sqrt(dotf(sub(b, a), sub(b, a))); });

    Grid g;
    g.rows = static_cast<int>(n);
    g.cols = static_cast<int>(section.size());
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < section.size(); ++i) {
            g.points.push_back(placed(j, section[i]));
            g.texCoords.push_back({sFrac[i], tFrac[j]});
        }
    g.creaseAngle = floatField(ex, "creaseAngle", 0);
    g.flip = !boolField(ex, "ccw", true);
    addGrid(mesh, g);

    // The caps: the cross-section at each end, fanned (convex sections draw right). The first
    // faces back along the spine, the last forwards.
    const bool closedSection = section.size() > 2 && section.front() == section.back();
    const std::size_t corners = closedSection ? section.size() - 1 : section.size();
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    for (const Vec2& p : section)
        for (int k = 0; k < 2; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    const float extent = std::max(high[0] - low[0], high[1] - low[1]);
    auto capTex = [&](const Vec2& p) {
        return extent > 0 ? Vec2{(p[0] - low[0]) / extent, (p[1] - low[1]) / extent} : Vec2{0, 0};
    };
    auto cap = [&](std::size_t j, bool forwards) {
        if (corners < 3) return;
        std::vector<Vec3> pts;
        for (std::size_t i = 0; i < corners; ++i) pts.push_back(placed(j, section[i]));
        Vec3 normal{0, 0, 0};
        for (std::size_t i = 0; i < corners; ++i) {
            const Vec3 c = crossf(pts[i], pts[(i + 1) % corners]);
            for (int k = 0; k < 3; ++k) normal[k] += c[k];
        }
        normal = unitf(normal);
        const bool reverse = forwards == g.flip;
        if (reverse) normal = {-normal[0], -normal[1], -normal[2]};
        for (std::size_t i = 1; i + 1 < corners; ++i) {
            const std::size_t b = reverse ? i + 1 : i, c = reverse ? i : i + 1;
            mesh.addVertex(pts[0], normal, {1, 1, 1}, capTex(section[0]));
            mesh.addVertex(pts[b], normal, {1, 1, 1}, capTex(section[b]));
            mesh.addVertex(pts[c], normal, {1, 1, 1}, capTex(section[c]));
        }
    };
    if (boolField(ex, "beginCap", true)) cap(0, false);
    if (boolField(ex, "endCap", true)) cap(n - 1, true);
    return mesh;
}

}  // namespace vrml::render
