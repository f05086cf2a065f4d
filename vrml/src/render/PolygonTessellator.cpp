/*
 * Triangulates polygons with GLU's tessellator. tessellatePolygon passes corner indices as vertex
 * data and collects the emitted indices. Each vertex GLU creates at a crossing becomes a
 * BlendedCorner over original corners only, and each triangle is rewound afterwards to face the
 * given normal. tessellateContours does the same for 2D contours but passes coordinates as vertex
 * data and collects points. In both, deques keep the vertex data at fixed addresses while GLU
 * holds them, and the edge-flag callback forces separate triangles.
 */
#include "PolygonTessellator.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <memory>

namespace vrml::render {
namespace {

// What the tessellator's callbacks fill in; vertex data are indices stored in `ids`, whose
// addresses stay put while the tessellator holds them.
struct Collector {
    // Indices below this name corners; index size + k names blended[k].
    int size = 0;                    // original corners
    // A deque's push_back never moves existing elements, so pointers already handed to GLU stay
    // valid as combine adds more.
    std::deque<int> ids;             // the vertex data handed to the tessellator
    Tessellation out;
    // Set by the error callback; the whole result is then discarded.
    bool failed = false;
};

void GLAPIENTRY onVertex(void* vertex, void* data)
{
    // The vertex data is always a pointer into ids, so dereferencing it gives the corner or blend
    // index.
    static_cast<Collector*>(data)->out.triangles.push_back(*static_cast<int*>(vertex));
}

// Setting an edge-flag callback makes the tessellator emit separate triangles only (no fans or
// strips), which is what the mesh wants.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onCombine(GLdouble*, void* vertexData[4], GLfloat weight[4], void** outData, void* data)
{
    auto* c = static_cast<Collector*>(data);
    BlendedCorner blend{};
    for (int i = 0; i < 4; ++i) {
        // GLU may pass null for unused slots; they get weight 0 and drop out below.
        blend.source[i] = vertexData[i] ? *static_cast<int*>(vertexData[i]) : 0;
        blend.weight[i] = vertexData[i] ? weight[i] : 0.0f;
    }
    // A blend of blends refers back to original corners only.
    BlendedCorner flat{};
    // For example, blend entry 0 (half corner 0, half corner 1) at weight 0.5 plus corner 2 at
    // weight 0.5 flattens to 0.25, 0.25 and 0.5 over corners 0, 1 and 2.
    int used = 0;
    for (int i = 0; i < 4; ++i) {
        if (blend.weight[i] == 0.0f) continue;
        if (blend.source[i] < c->size) {
            if (used < 4) flat.source[used] = blend.source[i], flat.weight[used++] = blend.weight[i];
            continue;
        }
        // Earlier blends are already flat, so one level of expansion suffices.
        const BlendedCorner& inner = c->out.blended[static_cast<std::size_t>(blend.source[i] - c->size)];
        for (int k = 0; k < 4 && used < 4; ++k)
            if (inner.weight[k] != 0.0f) flat.source[used] = inner.source[k], flat.weight[used++] = blend.weight[i] * inner.weight[k];
    }
    c->out.blended.push_back(flat);
    // The new vertex's index is size plus its place in blended, and its address in ids is what GLU
    // gets back as vertex data.
    c->ids.push_back(c->size + static_cast<int>(c->out.blended.size()) - 1);
    *outData = &c->ids.back();
}

void GLAPIENTRY onError(GLenum, void* data) { static_cast<Collector*>(data)->failed = true; }

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

}  // namespace

Tessellation tessellatePolygon(const std::vector<Vec3>& corners, const Vec3& normal)
{
    Collector c;
    c.size = static_cast<int>(corners.size());
    // TessDeleter frees the tessellator on every return.
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    // Fewer than three corners enclose no area, so the result is empty.
    if (!tess || corners.size() < 3) return {};
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&onVertex));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&onEdgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&onCombine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&onError));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // Giving the normal fixes the projection plane instead of letting GLU estimate it.
    gluTessNormal(tess.get(), normal[0], normal[1], normal[2]);

    std::vector<GLdouble> coords(3 * corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        for (std::size_t k = 0; k < 3; ++k) coords[3 * i + k] = corners[i][k];
        // The first size entries of ids are 0..size-1, one per original corner.
        c.ids.push_back(static_cast<int>(i));
    }
    gluTessBeginPolygon(tess.get(), &c);
    gluTessBeginContour(tess.get());
    // GLU reads positions from coords and reports &c.ids[i] back as vertex data, so both must live
    // until the polygon ends.
    for (std::size_t i = 0; i < corners.size(); ++i) gluTessVertex(tess.get(), &coords[3 * i], &c.ids[i]);
    gluTessEndContour(tess.get());
    gluTessEndPolygon(tess.get());
    // Any error, or a count that is not whole triangles, discards the result.
    if (c.failed || c.out.triangles.size() % 3 != 0) return {};

    // Keep every triangle wound like the polygon itself (counter-clockwise around its normal).
    auto position = [&](int index) {
        if (index < c.size) return corners[static_cast<std::size_t>(index)];
        const BlendedCorner& b = c.out.blended[static_cast<std::size_t>(index - c.size)];
        Vec3 p{0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (std::size_t k = 0; k < 3; ++k) p[k] += b.weight[i] * corners[static_cast<std::size_t>(b.source[i])][k];
        return p;
    };
    for (std::size_t t = 0; t < c.out.triangles.size(); t += 3) {
        const Vec3 a = position(c.out.triangles[t]), b = position(c.out.triangles[t + 1]), d = position(c.out.triangles[t + 2]);
        const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        const Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // An edge cross product pointing against the normal means the triangle is wound backwards,
        // so two corners are swapped. For normal (0,0,1), the triangle (0,0,0),(0,1,0),(1,0,0)
        // gives n=(0,0,-1) and is flipped.
        if (n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] < 0) std::swap(c.out.triangles[t + 1], c.out.triangles[t + 2]);
    }
    return std::move(c.out);
}

namespace {

// Vertex data for contours: each points at its own three coordinates, which stay put in a deque.
struct PointCollector {
    std::deque<std::array<GLdouble, 3>> coords;
    std::vector<Vec2> out;
    bool failed = false;
};

// Stores the point with z = 0 and returns its fixed address, which serves as both coordinates and
// vertex data.
GLdouble* keep(PointCollector& c, GLdouble x, GLdouble y)
{
    c.coords.push_back({x, y, 0});
    return c.coords.back().data();
}

void GLAPIENTRY onPoint(void* vertex, void* data)
{
    const auto* p = static_cast<const GLdouble*>(vertex);
    static_cast<PointCollector*>(data)->out.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
}

// The vertex data is the coordinates themselves, so a new crossing point needs no weights, only a
// place to stay.
void GLAPIENTRY onPointCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* data)
{
    *outData = keep(*static_cast<PointCollector*>(data), coords[0], coords[1]);
}

void GLAPIENTRY onPointError(GLenum, void* data) { static_cast<PointCollector*>(data)->failed = true; }

}  // namespace

std::vector<Vec2> tessellateContours(const std::vector<std::vector<Vec2>>& contours)
{
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess) return {};
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&onPoint));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&onEdgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&onPointCombine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&onPointError));
    // Under the non-zero rule, holes wound against the outline are cut out, while overlapping
    // contours wound the same way merge.
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess.get(), 0, 0, 1);
    PointCollector c;
    gluTessBeginPolygon(tess.get(), &c);
    for (const auto& contour : contours) {
        // Contours of fewer than three points are skipped.
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess.get());
        for (const Vec2& p : contour) {
            GLdouble* kept = keep(c, p[0], p[1]);
            gluTessVertex(tess.get(), kept, kept);
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    if (c.failed || c.out.size() % 3 != 0) return {};
    for (std::size_t t = 0; t < c.out.size(); t += 3) {
        const Vec2 &a = c.out[t], &b = c.out[t + 1], &d = c.out[t + 2];
        // A negative 2D cross product means clockwise: (0,0),(0,1),(1,0) gives -1 and is flipped.
        if ((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]) < 0) std::swap(c.out[t + 1], c.out[t + 2]);
    }
    return std::move(c.out);
}

}  // namespace vrml::render
