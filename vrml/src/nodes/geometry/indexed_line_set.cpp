// IndexedLineSet: polylines over indexed coordinates.
#include "Geometry.h"
#include "SettableGeometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the IndexedLineSet node type for registerGeometryNodes.
VrmlNodeTypePtr indexedLineSetType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // A reduced IndexedFaceSet table with only colour and coordinate indices. It has no normals,
    // texture coordinates, ccw, solid or creaseAngle.
    return makeNodeType("IndexedLineSet", {
        {EventIn,       MFINT32,  "set_colorIndex"},
        {EventIn,       MFINT32,  "set_coordIndex"},
        {ExposedField,  SFNODE,   "color", "NULL"},
        {ExposedField,  SFNODE,   "coord", "NULL"},
        {Field,         MFINT32,  "colorIndex", "[]"},
        {Field,         SFBOOL,   "colorPerVertex", "TRUE"},
        {Field,         MFINT32,  "coordIndex", "[]"},
    }, factoryOf<SettableGeometry>());
}

}  // namespace vrml::detail
