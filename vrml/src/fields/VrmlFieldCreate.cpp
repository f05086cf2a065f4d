// VrmlField::create: a default-valued field of any of the 20 types. Node fields are built from
// their inline constructors; their other members live in the node part of the library, so this
// one file is where the field objects meet the node part at link time.
#include "vrml/VrmlField.h"

#include "ValueFieldFactory.h"
#include "vrml/VrmlNodeField.h"

std::unique_ptr<VrmlField> VrmlField::create(int typeCode) {
    switch (typeCode) {
    case SFNODE: return std::make_unique<VrmlSFNode>();
    case MFNODE: return std::make_unique<VrmlMFNode>();
    default: return vrml::createValueField(typeCode);
    }
}
