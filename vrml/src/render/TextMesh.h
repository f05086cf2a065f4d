// TextMesh: the triangles of a Text node — each string a line of filled glyph outlines, laid out
// by its FontStyle (size, spacing, justify, horizontal, leftToRight, topToBottom) and fitted to
// length and maxExtent.
#pragma once

#include "Mesh.h"

class VrmlNode;

namespace vrml::render {

Mesh textMesh(const VrmlNode& text);

}  // namespace vrml::render
