/*
 * Turns a font face into triangle shapes per character. FreeType loads each glyph unscaled. The
 * outline callbacks collect contours in font units, flattening curves into straight segments, and
 * the contours are scaled to em units and tessellated. Glyphs are made once per character and
 * cached, failures included. decodeUtf8 turns text into the code points that glyph takes.
 */
#include "GlyphOutlines.h"

#include "PolygonTessellator.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace vrml::render {
namespace {

// Each curve adds this many points, ending exactly on its end point.
constexpr int kCurveSteps = 6;   // line segments per curve of an outline

// Contours of one outline, in font units.
struct ContourBuilder {
    std::vector<std::vector<Vec2>> contours;
    // The pen position, which is the start point of the next curve.
    Vec2 last{0, 0};
};

Vec2 point(const FT_Vector* v) { return {static_cast<float>(v->x), static_cast<float>(v->y)}; }

int moveTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<ContourBuilder*>(user);
    b->contours.emplace_back();
    b->last = point(to);
    b->contours.back().push_back(b->last);
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<ContourBuilder*>(user);
    // A segment that comes before any move still gets a contour to append to.
    if (b->contours.empty()) b->contours.emplace_back();
    b->last = point(to);
    b->contours.back().push_back(b->last);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* b = static_cast<ContourBuilder*>(user);
    if (b->contours.empty()) b->contours.emplace_back();
    const Vec2 p0 = b->last, p1 = point(control), p2 = point(to);
    // Samples t = 1/6 … 1, leaving out the start point, which is already in the contour. For
    // example, a quadratic (0,0),(1,2),(2,0) at t = 1/2 gives (1,1).
    for (int i = 1; i <= kCurveSteps; ++i) {
        const float t = static_cast<float>(i) / kCurveSteps, u = 1 - t;
        b->contours.back().push_back({u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                                      u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]});
    }
    b->last = p2;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* b = static_cast<ContourBuilder*>(user);
    if (b->contours.empty()) b->contours.emplace_back();
    const Vec2 p0 = b->last, p1 = point(c1), p2 = point(c2), p3 = point(to);
    for (int i = 1; i <= kCurveSteps; ++i) {
        const float t = static_cast<float>(i) / kCurveSteps, u = 1 - t;
        const float a = u * u * u, bb = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        b->contours.back().push_back({a * p0[0] + bb * p1[0] + c * p2[0] + d * p3[0],
                                      a * p0[1] + bb * p1[1] + c * p2[1] + d * p3[1]});
    }
    b->last = p3;
    return 0;
}

}  // namespace

struct GlyphOutlines::Library {
    FT_Library library = nullptr;
    // A failed init leaves library null, and the constructor then opens no face.
    Library() { if (FT_Init_FreeType(&library)) library = nullptr; }
    ~Library() { if (library) FT_Done_FreeType(library); }
};

GlyphOutlines::GlyphOutlines(const std::string& path, int index) : library_(std::make_unique<Library>())
{
    if (!library_->library || path.empty()) return;
    FT_Face face = nullptr;
    if (FT_New_Face(library_->library, path.c_str(), index, &face) || !face) return;
    // Only scalable faces with a nonzero em size are kept, because outlines are divided by
    // units_per_EM. A rejected face is closed here.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return;
    }
    face_ = face;
    unitsPerEm_ = static_cast<float>(face->units_per_EM);
    ascent_ = static_cast<float>(face->ascender) / unitsPerEm_;
    // FreeType's descender is negative below the baseline, so it is negated to give a positive
    // depth.
    descent_ = -static_cast<float>(face->descender) / unitsPerEm_;
}

GlyphOutlines::~GlyphOutlines()
{
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

const Glyph& GlyphOutlines::glyph(char32_t character)
{
    auto it = glyphs_.find(character);
    if (it != glyphs_.end()) return it->second;
    // The entry is created before loading, so a character that fails stays cached as an empty
    // glyph and is not retried.
    Glyph& out = glyphs_[character];
    auto face = static_cast<FT_Face>(face_);
    if (!face) return out;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    // NO_SCALE keeps coordinates in font units, which are divided by unitsPerEm_ below.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return out;
    out.advance = static_cast<float>(face->glyph->advance.x) / unitsPerEm_;
    ContourBuilder builder;
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    // A failed decomposition leaves the glyph with its advance but no triangles.
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &builder)) return out;
    for (auto& contour : builder.contours) {
        if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();   // closed twice
        for (Vec2& p : contour) p = {p[0] / unitsPerEm_, p[1] / unitsPerEm_};
    }
    out.triangles = tessellateContours(builder.contours);
    return out;
}

std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4. Any other byte is invalid. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Emits the raw byte and advances by one, so the bytes that follow are read again as
            // possible starts.
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace vrml::render
