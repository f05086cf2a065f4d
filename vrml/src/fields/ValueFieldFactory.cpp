// Default-valued value fields by type code.
#include "ValueFieldFactory.h"

#include "vrml/VrmlMField.h"
#include "vrml/VrmlSField.h"

namespace vrml {

// Maps each value type code to a new default-constructed field that the caller owns.
std::unique_ptr<VrmlField> createValueField(int typeCode) {
    switch (typeCode) {
    // Each case only constructs, so the value is whatever the type's default constructor sets.
    case VrmlField::SFBOOL: return std::make_unique<VrmlSFBool>();
    case VrmlField::SFCOLOR: return std::make_unique<VrmlSFColor>();
    case VrmlField::SFFLOAT: return std::make_unique<VrmlSFFloat>();
    case VrmlField::SFIMAGE: return std::make_unique<VrmlSFImage>();
    case VrmlField::SFINT32: return std::make_unique<VrmlSFInt32>();
    case VrmlField::SFROTATION: return std::make_unique<VrmlSFRotation>();
    case VrmlField::SFSTRING: return std::make_unique<VrmlSFString>();
    case VrmlField::SFTIME: return std::make_unique<VrmlSFTime>();
    case VrmlField::SFVEC2F: return std::make_unique<VrmlSFVec2f>();
    case VrmlField::SFVEC3F: return std::make_unique<VrmlSFVec3f>();
    case VrmlField::MFCOLOR: return std::make_unique<VrmlMFColor>();
    case VrmlField::MFFLOAT: return std::make_unique<VrmlMFFloat>();
    case VrmlField::MFINT32: return std::make_unique<VrmlMFInt32>();
    case VrmlField::MFROTATION: return std::make_unique<VrmlMFRotation>();
    case VrmlField::MFSTRING: return std::make_unique<VrmlMFString>();
    case VrmlField::MFTIME: return std::make_unique<VrmlMFTime>();
    case VrmlField::MFVEC2F: return std::make_unique<VrmlMFVec2f>();
    case VrmlField::MFVEC3F: return std::make_unique<VrmlMFVec3f>();
    // SFNode and MFNode reach this case along with unknown codes, so a nullptr result does not
    // tell them apart; VrmlField::create handles the two node codes before it calls this.
    default: return nullptr;
    }
}

}  // namespace vrml
