// MovieTexture: a texture played from a movie file.
#include "Texturing.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the MovieTexture type on plain VrmlNode. It has the same timing entries as AudioClip,
// with speed in place of pitch. repeatS and repeatT are plain Fields fixed at load, and the rest
// are exposed.
VrmlNodeTypePtr movieTextureType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("MovieTexture", {
        {ExposedField,  SFBOOL,    "loop", "FALSE"},
        {ExposedField,  SFFLOAT,   "speed", "1.0"},
        {ExposedField,  SFTIME,    "startTime", "0"},
        {ExposedField,  SFTIME,    "stopTime", "0"},
        {ExposedField,  MFSTRING,  "url", "[]"},
        {Field,         SFBOOL,    "repeatS", "TRUE"},
        {Field,         SFBOOL,    "repeatT", "TRUE"},
        {EventOut,      SFTIME,    "duration_changed"},
        {EventOut,      SFBOOL,    "isActive"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
