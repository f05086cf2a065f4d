// GlyphOutlines: the filled shapes of a font's characters as triangles, from the outlines FreeType
// reads (curves flattened, holes kept), in units of the font's em so that size 1 is one em.
#pragma once

#include "Mesh.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrml::render {

struct Glyph {
    std::vector<Vec2> triangles;   // three points each, the pen at the origin, baseline y = 0
    float advance = 0;             // how far the pen moves to the next character
};

class GlyphOutlines {
public:
    // Opens a face of a font file; ok() tells whether it worked.
    GlyphOutlines(const std::string& path, int index);
    ~GlyphOutlines();
    GlyphOutlines(const GlyphOutlines&) = delete;
    GlyphOutlines& operator=(const GlyphOutlines&) = delete;

    bool ok() const { return face_ != nullptr; }
    float ascent() const { return ascent_; }     // above the baseline, positive
    float descent() const { return descent_; }   // below the baseline, positive

    // The glyph of a Unicode character (the font's missing-glyph shape when it has none), made once.
    const Glyph& glyph(char32_t character);

private:
    struct Library;
    std::unique_ptr<Library> library_;
    void* face_ = nullptr;   // FT_Face
    float ascent_ = 0.8f, descent_ = 0.2f, unitsPerEm_ = 1;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The Unicode characters of UTF-8 text; a malformed byte stands for itself (as Latin-1).
std::u32string decodeUtf8(const std::string& text);

}  // namespace vrml::render
