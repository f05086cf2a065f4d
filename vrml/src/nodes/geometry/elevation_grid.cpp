// ElevationGrid: a height field over a regular grid in the XZ plane.
#include "Geometry.h"
#include "SettableGeometry.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the ElevationGrid node type; registerGeometryNodes calls this once and adds the result to
// the registry.
VrmlNodeTypePtr elevationGridType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // The defaults describe an empty grid: both dimensions are 0 and height is empty, so there are
    // no samples until those are given. set_height has the same MFFLOAT type as height, which is a
    // plain Field, not exposed. Instances come from SettableGeometry, as for Extrusion and the
    // indexed sets, while PointSet, Sphere and Text use a plain VrmlNode.
    return makeNodeType("ElevationGrid", {
        {EventIn,       MFFLOAT,  "set_height"},
        {ExposedField,  SFNODE,   "color", "NULL"},
        {ExposedField,  SFNODE,   "normal", "NULL"},
        {ExposedField,  SFNODE,   "texCoord", "NULL"},
        {Field,         MFFLOAT,  "height", "[]"},
        {Field,         SFBOOL,   "ccw", "TRUE"},
        {Field,         SFBOOL,   "colorPerVertex", "TRUE"},
        {Field,         SFFLOAT,  "creaseAngle", "0"},
        {Field,         SFBOOL,   "normalPerVertex", "TRUE"},
        {Field,         SFBOOL,   "solid", "TRUE"},
        {Field,         SFINT32,  "xDimension", "0"},
        {Field,         SFFLOAT,  "xSpacing", "1.0"},
        {Field,         SFINT32,  "zDimension", "0"},
        {Field,         SFFLOAT,  "zSpacing", "1.0"},
    }, factoryOf<SettableGeometry>());
}

}  // namespace vrml::detail
