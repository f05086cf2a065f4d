// Material: the surface colours and lighting response of a Shape.
#include "Shape.h"
#include "../../core/InterfaceTable.h"

namespace vrml::detail {

// Builds the Material type from six exposed fields with their standard defaults, such as a diffuse
// grey of 0.8 0.8 0.8 and transparency 0. Instances are plain VrmlNode objects, with no behaviour
// added here.
VrmlNodeTypePtr materialType() {
    using enum VrmlNodeType::Access;
    using enum VrmlField::VrmlFieldType;
    return makeNodeType("Material", {
        {ExposedField,  SFFLOAT,  "ambientIntensity", "0.2"},
        {ExposedField,  SFCOLOR,  "diffuseColor", "0.8 0.8 0.8"},
        {ExposedField,  SFCOLOR,  "emissiveColor", "0 0 0"},
        {ExposedField,  SFFLOAT,  "shininess", "0.2"},
        {ExposedField,  SFCOLOR,  "specularColor", "0 0 0"},
        {ExposedField,  SFFLOAT,  "transparency", "0"},
    }, factoryOf<VrmlNode>());
}

}  // namespace vrml::detail
