// AudioClip: a sound file as the source of a Sound node.
#include "Sound.h"
#include "../../core/UndrawnNode.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the AudioClip type, whose instances are UndrawnNode objects. Every entry but the two
// event outputs is exposed, so each can change through events. startTime and stopTime both default
// to 0, and url defaults to an empty list.
VrmlNodeTypePtr audioClipType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("AudioClip", {
        {ExposedField,  SFSTRING,  "description", "\"\""},
        {ExposedField,  SFBOOL,    "loop", "FALSE"},
        {ExposedField,  SFFLOAT,   "pitch", "1.0"},
        {ExposedField,  SFTIME,    "startTime", "0"},
        {ExposedField,  SFTIME,    "stopTime", "0"},
        {ExposedField,  MFSTRING,  "url", "[]"},
        {EventOut,      SFTIME,    "duration_changed"},
        {EventOut,      SFBOOL,    "isActive"},
    }, factoryOf<vrml::detail::UndrawnNode>());
}

}  // namespace vrml::detail
