// FontStyle: the font, size and layout of Text.
#include "Properties.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// All entries are plain Fields, not exposed, so they are fixed once the node is read and take or
// send no events.
VrmlNodeTypePtr fontStyleType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    // String defaults carry escaped quotes because they are parsed as file text. family and
    // justify are lists holding one string each.
    return makeNodeType("FontStyle", {
        {Field,  MFSTRING,  "family", "\"SERIF\""},
        {Field,  SFBOOL,    "horizontal", "TRUE"},
        {Field,  MFSTRING,  "justify", "\"BEGIN\""},
        {Field,  SFSTRING,  "language", "\"\""},
        {Field,  SFBOOL,    "leftToRight", "TRUE"},
        {Field,  SFFLOAT,   "size", "1.0"},
        {Field,  SFFLOAT,   "spacing", "1.0"},
        {Field,  SFSTRING,  "style", "\"PLAIN\""},
        {Field,  SFBOOL,    "topToBottom", "TRUE"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
