// FontResolver: the font file for a FontStyle's family and style, found through fontconfig —
// SERIF, SANS and TYPEWRITER as the generic serif, sans-serif and monospace faces, other names as
// font families; an unknown family falls back to the default face with one warning.
#pragma once

#include <string>
#include <vector>

namespace vrml::render {

struct FontFile {
    std::string path;   // "" when no font at all could be found
    int index = 0;      // the face within the file
};

// The first family of the list that is installed (an empty list means SERIF), in the given style
// (PLAIN, BOLD, ITALIC, BOLDITALIC).
FontFile resolveFont(const std::vector<std::string>& families, const std::string& style);

}  // namespace vrml::render
