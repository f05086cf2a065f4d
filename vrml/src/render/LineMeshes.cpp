/*
 * Builds unindexed line and point meshes from IndexedLineSet and PointSet nodes, reading
 * coordinates and optional colours through the field helpers and giving every vertex the same
 * fixed normal.
 */
#include "LineMeshes.h"

#include "FieldAccess.h"

namespace vrml::render {

Mesh lineSetMesh(const VrmlNode& ils)
{
    Mesh mesh;
    mesh.primitive = Primitive::Lines;
    mesh.solid = false;
    const std::vector<float>* points = packedFloats(nodeField(ils, "coord"), "point");
    const std::vector<float>* colors = packedFloats(nodeField(ils, "color"), "color");
    const auto& coordIndex = int32s(ils, "coordIndex");
    const auto& colorIndex = int32s(ils, "colorIndex");
    const bool perVertex = boolField(ils, "colorPerVertex", true);
    mesh.hasColors = colors != nullptr;
    // hasColors is set before this return, so a node with colours but no coordinates still reports
    // them on an empty mesh.
    if (!points) return mesh;

    // Colours per vertex follow colorIndex position by position (coordIndex without one); per
    // polyline they take the polyline's number through colorIndex (or directly).
    auto colorAt = [&](std::size_t position, std::size_t polyline) {
        Vec3 c{1, 1, 1};
        if (!colors) return c;
        std::int64_t i;
        if (perVertex) i = colorIndex.empty() ? coordIndex[position] : (position < colorIndex.size() ? colorIndex[position] : -1);
        else i = colorIndex.empty() ? static_cast<std::int64_t>(polyline) : (polyline < colorIndex.size() ? colorIndex[polyline] : -1);
        entryAt(colors, i, c);
        return c;
    };
    const Vec3 noNormal{0, 0, 1};
    std::size_t polyline = 0;
    // Each pair of consecutive non-negative indices becomes one segment with its own two vertices,
    // and a negative index closes the polyline. For 0 1 2 -1 3 4 this gives 0-1 and 1-2 in
    // polyline 0 and 3-4 in polyline 1.
    for (std::size_t k = 0; k + 1 < coordIndex.size(); ++k) {
        if (coordIndex[k] < 0) {
            ++polyline;
            continue;
        }
        if (coordIndex[k + 1] < 0) continue;
        Vec3 a, b;
        // A segment with an end outside the points is skipped, and later segments are still drawn.
        if (!entryAt(points, coordIndex[k], a) || !entryAt(points, coordIndex[k + 1], b)) continue;
        mesh.addVertex(a, noNormal, colorAt(k, polyline));
        mesh.addVertex(b, noNormal, colorAt(k + 1, polyline));
    }
    return mesh;
}

Mesh pointSetMesh(const VrmlNode& pointSet)
{
    Mesh mesh;
    mesh.primitive = Primitive::Points;
    mesh.solid = false;
    const std::vector<float>* points = packedFloats(nodeField(pointSet, "coord"), "point");
    const std::vector<float>* colors = packedFloats(nodeField(pointSet, "color"), "color");
    mesh.hasColors = colors != nullptr;
    if (!points) return mesh;
    // Only complete x y z triples become points; trailing floats are ignored.
    for (std::size_t i = 0; i < points->size() / 3; ++i) {
        Vec3 p, c{1, 1, 1};
        entryAt(points, static_cast<std::int64_t>(i), p);
        if (colors) entryAt(colors, static_cast<std::int64_t>(i), c);
        mesh.addVertex(p, {0, 0, 1}, c);
    }
    return mesh;
}

}  // namespace vrml::render
