// IndexedFaceSet: polygonal faces over indexed coordinates.
#include "Geometry.h"
#include "SettableGeometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the IndexedFaceSet node type; registerGeometryNodes adds it to the registry.
VrmlNodeTypePtr indexedFaceSetType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // The four index events in match the four MFINT32 index fields by name. Colour, coordinates,
    // normals and texture coordinates come from exposed SFNODE fields that default to NULL. A
    // fresh instance therefore has no coordinates and empty index lists until the scene supplies
    // them. Instances are made by SettableGeometry.
    return makeNodeType("IndexedFaceSet", {
        {EventIn,       MFINT32,  "set_colorIndex"},
        {EventIn,       MFINT32,  "set_coordIndex"},
        {EventIn,       MFINT32,  "set_normalIndex"},
        {EventIn,       MFINT32,  "set_texCoordIndex"},
        {ExposedField,  SFNODE,   "color", "NULL"},
        {ExposedField,  SFNODE,   "coord", "NULL"},
        {ExposedField,  SFNODE,   "normal", "NULL"},
        {ExposedField,  SFNODE,   "texCoord", "NULL"},
        {Field,         SFBOOL,   "ccw", "TRUE"},
        {Field,         MFINT32,  "colorIndex", "[]"},
        {Field,         SFBOOL,   "colorPerVertex", "TRUE"},
        {Field,         SFBOOL,   "convex", "TRUE"},
        {Field,         MFINT32,  "coordIndex", "[]"},
        {Field,         SFFLOAT,  "creaseAngle", "0"},
        {Field,         MFINT32,  "normalIndex", "[]"},
        {Field,         SFBOOL,   "normalPerVertex", "TRUE"},
        {Field,         SFBOOL,   "solid", "TRUE"},
        {Field,         MFINT32,  "texCoordIndex", "[]"},
    }, factoryOf<SettableGeometry>());
}

}  // namespace vrml::detail
