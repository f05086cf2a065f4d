// Type codes and names of the VRML97 field types, and the members every field shares.
#include "vrml/VrmlField.h"

#include <array>
#include <ostream>

namespace {

struct TypeName {
    VrmlField::VrmlFieldType code;
    const char* name;
};

// Holds the VRML97 spellings, with their letter case; both lookups below scan this array from the
// start.
constexpr std::array<TypeName, 20> kTypeNames{{
    {VrmlField::SFBOOL, "SFBool"},         {VrmlField::SFCOLOR, "SFColor"},
    {VrmlField::SFFLOAT, "SFFloat"},       {VrmlField::SFIMAGE, "SFImage"},
    {VrmlField::SFINT32, "SFInt32"},       {VrmlField::SFNODE, "SFNode"},
    {VrmlField::SFROTATION, "SFRotation"}, {VrmlField::SFSTRING, "SFString"},
    {VrmlField::SFTIME, "SFTime"},         {VrmlField::SFVEC2F, "SFVec2f"},
    {VrmlField::SFVEC3F, "SFVec3f"},       {VrmlField::MFCOLOR, "MFColor"},
    {VrmlField::MFFLOAT, "MFFloat"},       {VrmlField::MFINT32, "MFInt32"},
    {VrmlField::MFNODE, "MFNode"},         {VrmlField::MFROTATION, "MFRotation"},
    {VrmlField::MFSTRING, "MFString"},     {VrmlField::MFTIME, "MFTime"},
    {VrmlField::MFVEC2F, "MFVec2f"},       {VrmlField::MFVEC3F, "MFVec3f"},
}};

}  // namespace

// Returns nullptr for any code not in the table, NO_FIELD included.
const char* VrmlField::getTypeName(int typeCode) {
    for (const TypeName& t : kTypeNames)
        if (t.code == typeCode) return t.name;
    return nullptr;
}

// The match is exact and case-sensitive, so "sfbool" yields NO_FIELD.
VrmlField::VrmlFieldType VrmlField::typeFromName(std::string_view name) {
    for (const TypeName& t : kTypeNames)
        if (name == t.name) return t.code;
    return NO_FIELD;
}

// By default the chain form is the VRML text; types such as MFString override this.
std::ostream& VrmlField::toChain(std::ostream& os) const { return print(os); }

// Streams any field through its virtual print, so os << field gives the VRML text.
std::ostream& operator<<(std::ostream& os, const VrmlField& f) { return f.print(os); }
