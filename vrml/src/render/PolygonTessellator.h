// PolygonTessellator: triangles covering a planar polygon of any shape (concave, self-touching), as
// indices into its corners; corners the tessellator had to add where edges cross come back as
// blends of two to four original corners.
#pragma once

#include "Mesh.h"

#include <vector>

namespace vrml::render {

// A corner the tessellator added: weights over up to four original corners.
struct BlendedCorner {
    int source[4];
    float weight[4];
};

struct Tessellation {
    // Three entries per triangle, each wound like the polygon around `normal`. An index below the
    // polygon's size names an original corner, one above it names blended[index - size].
    std::vector<int> triangles;
    std::vector<BlendedCorner> blended;
};

// Tessellates the polygon by the odd winding rule, projected along normal (its Newell normal).
// Empty triangles for a polygon that has no area or that the tessellator rejects.
Tessellation tessellatePolygon(const std::vector<Vec3>& corners, const Vec3& normal);

// Triangles covering the area inside closed contours in the plane (a glyph's outline with its
// holes) by the non-zero winding rule, three points each, counter-clockwise.
std::vector<Vec2> tessellateContours(const std::vector<std::vector<Vec2>>& contours);

}  // namespace vrml::render
