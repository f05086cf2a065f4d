// Inline: a world read from url and shown in place.
#include "Grouping.h"
#include "vrml/VrmlNodeInline.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr inlineType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Inline", {
        {ExposedField,  MFSTRING,  "url", "[]"},
        {Field,         SFVEC3F,   "bboxCenter", "0 0 0"},
        {Field,         SFVEC3F,   "bboxSize", "-1 -1 -1"},
    }, factoryOf<VrmlNodeInline>());
}

}  // namespace vrml::detail
