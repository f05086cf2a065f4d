// Reading one field value of any VRML97 type except SFNode and MFNode from the lexer straight into
// a field object (multiple values go directly into its packed array).
#pragma once

#include "Lexer.h"

class VrmlField;

namespace vrml::detail {

// Replaces field's value with the value at the lexer. MF types take "[ v v ... ]" or one bare
// value. Throws ParseError (through the lexer) when the text is not a value of the field's type.
void parseFieldValue(Lexer& lexer, VrmlField& field);

}  // namespace vrml::detail
