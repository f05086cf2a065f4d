// Script: author code with its own declared eventIns, fields and eventOuts.
#include "Scripting.h"
#include "vrml/VrmlNodeScript.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

VrmlNodeTypePtr scriptType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Script", {
        {ExposedField,  MFSTRING,  "url", "[]"},
        {Field,         SFBOOL,    "directOutput", "FALSE"},
        {Field,         SFBOOL,    "mustEvaluate", "FALSE"},
    }, factoryOf<VrmlNodeScript>());
}

}  // namespace vrml::detail
