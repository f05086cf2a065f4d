// WorldInfo: the world's title and other information, never drawn.
#include "Info.h"
#include "../../core/UndrawnNode.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr worldInfoType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("WorldInfo", {
        {Field,  MFSTRING,  "info", "[]"},
        {Field,  SFSTRING,  "title", "\"\""},
    }, factoryOf<vrml::detail::UndrawnNode>());
}

}  // namespace vrml::detail
