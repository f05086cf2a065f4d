/*
 * Maps a geometry node's type name to the function that builds its Mesh, and computes a stamp that
 * tells when a built mesh no longer matches its node.
 */
#include "MeshBuilders.h"

#include "FaceSetMesh.h"
#include "FieldAccess.h"
#include "GridMeshes.h"
#include "LineMeshes.h"
#include "PrimitiveMeshes.h"
#include "TextMesh.h"

#include <string_view>

namespace vrml::render {
namespace {

struct MeshBuilder {
    std::string_view type;
    Mesh (*build)(const VrmlNode& node);
};

// Rows are searched in order by exact type name. Each lambda reads the node's fields with the
// defaults given here, so a Box without a size is 2 by 2 by 2.
constexpr MeshBuilder kBuilders[] = {
    {"Box", [](const VrmlNode& g) { return boxMesh(vec3Field(g, "size", {2, 2, 2})); }},
    {"Sphere", [](const VrmlNode& g) { return sphereMesh(floatField(g, "radius", 1)); }},
    {"Cone",
     [](const VrmlNode& g) {
         return coneMesh(floatField(g, "bottomRadius", 1), floatField(g, "height", 2), boolField(g, "side", true),
                         boolField(g, "bottom", true));
     }},
    {"Cylinder",
     [](const VrmlNode& g) {
         return cylinderMesh(floatField(g, "radius", 1), floatField(g, "height", 2), boolField(g, "side", true),
                             boolField(g, "top", true), boolField(g, "bottom", true));
     }},
    {"IndexedFaceSet", [](const VrmlNode& g) { return faceSetMesh(g); }},
    {"IndexedLineSet", [](const VrmlNode& g) { return lineSetMesh(g); }},
    {"PointSet", [](const VrmlNode& g) { return pointSetMesh(g); }},
    {"ElevationGrid", [](const VrmlNode& g) { return elevationGridMesh(g); }},
    {"Extrusion", [](const VrmlNode& g) { return extrusionMesh(g); }},
    {"Text", [](const VrmlNode& g) { return textMesh(g); }},
};

}  // namespace

std::optional<Mesh> meshOf(const VrmlNode& geometry)
{
    const std::string& type = geometry.nodeType().getName();
    for (const MeshBuilder& builder : kBuilders)
        if (builder.type == type) {
            Mesh mesh = builder.build(geometry);
            // Every built mesh is cleaned here, so the builders need not reject non-finite input
            // themselves.
            mesh.dropNonFinitePrimitives();
            return mesh;
        }
    return std::nullopt;
}

std::uint64_t geometryStamp(const VrmlNode& geometry)
{
    // A hash-combine step using the 64-bit golden-ratio constant; the result depends on the order
    // of the mixed values.
    auto mix = [](std::uint64_t h, std::uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); };
    std::uint64_t h = mix(0, geometry.revision());
    for (const char* field : {"coord", "color", "normal", "texCoord", "fontStyle"}) {
        const VrmlNode* part = nodeField(geometry, field);
        // The child's address is mixed in as well as its revision, so putting another node in the
        // field changes the stamp even when the revisions match; a missing child mixes 0 for both.
        h = mix(h, reinterpret_cast<std::uintptr_t>(part));
        h = mix(h, part ? part->revision() : 0);
    }
    return h;
}

}  // namespace vrml::render
