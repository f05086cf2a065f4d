/*
 * Turns a Text node into flat triangles in the z = 0 plane. The strings are decoded, measured with
 * the resolved font's glyph advances, stretched to length and maxExtent, and then each glyph's
 * triangles are placed by the FontStyle's direction and justify rules. styleOf reads the style
 * once; each line gets its own justify offset from majorOffset, plus one shift shared by all
 * lines. Any early failure (no strings, a bad size, an unusable font) gives an empty, non-solid
 * mesh.
 */
#include "TextMesh.h"

#include "FieldAccess.h"
#include "FontResolver.h"
#include "GlyphOutlines.h"

#include <algorithm>
#include <cmath>

namespace vrml::render {
namespace {

// More characters than this in one Text node are not drawn.
constexpr std::size_t kMaxCharacters = 10000;

enum class Justify { First, Begin, Middle, End };

// Takes entry i of a FontStyle justify list; a missing list, an index past the end, or an unknown
// word gives fallback. For example, ["MIDDLE"] asked for index 1 gives fallback.
Justify justifyOf(const VrmlMFString* list, std::size_t i, Justify fallback)
{
    if (!list || i >= list->size()) return fallback;
    const std::string& j = (*list)[i];
    return j == "BEGIN" ? Justify::Begin : j == "MIDDLE" ? Justify::Middle : j == "END" ? Justify::End
         : j == "FIRST" ? Justify::First : fallback;
}

std::string stringField(const VrmlNode& node, std::string_view name, const std::string& fallback)
{
    const auto* f = fieldOf<VrmlSFString>(node, name);
    return f ? f->get() : fallback;
}

// Holds the FontStyle values, starting from the defaults used when a field is absent.
struct Style {
    std::vector<std::string> family;
    std::string style = "PLAIN";
    float size = 1, spacing = 1;
    bool horizontal = true, leftToRight = true, topToBottom = true;
    Justify major = Justify::Begin, minor = Justify::First;
};

// A null fontStyle keeps every default and asks for SERIF. A present node without a family field
// leaves the family list empty.
Style styleOf(const VrmlNode* fontStyle)
{
    Style s;
    if (!fontStyle) {
        s.family = {"SERIF"};
        return s;
    }
    if (const auto* family = fieldOf<VrmlMFString>(*fontStyle, "family"))
        for (std::size_t i = 0; i < family->size(); ++i) s.family.push_back((*family)[i]);
    s.style = stringField(*fontStyle, "style", "PLAIN");
    s.size = floatField(*fontStyle, "size", 1);
    s.spacing = floatField(*fontStyle, "spacing", 1);
    s.horizontal = boolField(*fontStyle, "horizontal", true);
    s.leftToRight = boolField(*fontStyle, "leftToRight", true);
    s.topToBottom = boolField(*fontStyle, "topToBottom", true);
    const auto* justify = fieldOf<VrmlMFString>(*fontStyle, "justify");
    s.major = justifyOf(justify, 0, Justify::Begin);
    if (s.major == Justify::First) s.major = Justify::Begin;   // the same along a line
    // The minor default FIRST adds no shift below, so the first line's baseline sits at 0 across
    // the lines.
    s.minor = justifyOf(justify, 1, Justify::First);
    return s;
}

// Where the start of a line of length w lies along its advance: BEGIN at 0, MIDDLE centred, END
// ending at 0.
float majorOffset(Justify major, float w) { return major == Justify::Middle ? -w / 2 : major == Justify::End ? -w : 0; }

}  // namespace

Mesh textMesh(const VrmlNode& text)
{
    Mesh mesh;
    mesh.solid = false;
    const auto* strings = fieldOf<VrmlMFString>(text, "string");
    if (!strings || strings->size() == 0) return mesh;
    const Style style = styleOf(nodeField(text, "fontStyle"));
    // NaN and infinite sizes fail here as well as zero and negative ones. Spacing may be zero or
    // negative, which stacks the lines on one another or reverses their order.
    if (!(style.size > 0) || !std::isfinite(style.size) || !std::isfinite(style.spacing)) return mesh;
    const FontFile font = resolveFont(style.family, style.style);
    GlyphOutlines glyphs(font.path, font.index);
    if (!glyphs.ok()) return mesh;

    const float size = style.size;
    const auto* lengths = fieldOf<VrmlMFFloat>(text, "length");
    // A value of 0 (the default) or a negative value turns the maxExtent fit off.
    const float maxExtent = floatField(text, "maxExtent", 0);

    // Each line's characters and its natural extent along the advance (em units).
    std::vector<std::u32string> lines;
    std::vector<float> natural;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < strings->size(); ++i) {
        std::u32string line = decodeUtf8((*strings)[i]);
        // Keeps at most kMaxCharacters characters across all lines. With 9990 already kept, a
        // 20-character line is cut to 10, and every later non-empty line is cut to 0.
        if (characters + line.size() > kMaxCharacters) line.resize(kMaxCharacters - std::min(characters, kMaxCharacters));
        characters += line.size();
        float w = 0;
        // Vertical text advances one em per character whatever the glyph, so a line's natural
        // extent is its character count times size.
        for (char32_t c : line) w += style.horizontal ? glyphs.glyph(c).advance : 1.0f;
        lines.push_back(std::move(line));
        natural.push_back(w * size);
    }
    // Stretch factors along the advance: length per line, then maxExtent over all.
    std::vector<float> stretch(lines.size(), 1.0f);
    float longest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A length of 0 or less, or a line with no extent, keeps the stretch at 1. For example,
        // natural 4 with length 2 gives a stretch of 0.5.
        const float wanted = lengths && i < lengths->size() ? (*lengths)[i][0] : 0;
        if (wanted > 0 && natural[i] > 0) stretch[i] = wanted / natural[i];
        longest = std::max(longest, natural[i] * stretch[i]);
    }
    // The fit only shrinks. With longest 10 and maxExtent 5, every line's stretch is halved,
    // including lines already fitted to length.
    if (maxExtent > 0 && longest > maxExtent)
        for (float& f : stretch) f *= maxExtent / longest;

    // Across the lines: line j sits at c = j * spacing * size, counted in the direction the lines
    // go, and takes `before` and `after` of room on its two sides.
    const float step = style.spacing * size;
    // Vertical lines are columns one em wide centred on c, so half the size lies on each side.
    const float before = style.horizontal ? (style.topToBottom ? glyphs.ascent() : glyphs.descent()) * size : size / 2;
    const float after = style.horizontal ? (style.topToBottom ? glyphs.descent() : glyphs.ascent()) * size : size / 2;
    const float lastLine = step * static_cast<float>(lines.size() - 1);
    // BEGIN puts the leading edge of the block at 0, END puts the far edge of the last line at 0,
    // and MIDDLE centres the span from -before to lastLine + after. For example, before 0.8, after
    // 0.2 and lastLine 2 give a MIDDLE shift of -(-0.8 + 2.2) / 2 = -0.7.
    float shift = 0;
    if (style.minor == Justify::Begin) shift = before;
    else if (style.minor == Justify::End) shift = -(lastLine + after);
    else if (style.minor == Justify::Middle) shift = -((-before) + (lastLine + after)) / 2;
    // Turns c into y for horizontal text (downward when topToBottom) or into x for vertical text
    // (rightward when leftToRight).
    const float lineSign = style.horizontal ? (style.topToBottom ? -1.0f : 1.0f) : (style.leftToRight ? 1.0f : -1.0f);

    std::vector<Vec2> points;   // three per triangle, laid out
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const float k = stretch[j];
        // Justifies each line by its stretched width, so a MIDDLE line of natural width 4 with
        // stretch 0.5 starts at -1.
        const float offset = majorOffset(style.major, natural[j] * k);
        const float across = lineSign * (step * static_cast<float>(j) + shift);
        // The stretch k is applied at placement, so it scales positions and glyph shapes along the
        // advance but never across it.
        float pen = 0;   // along the advance, unstretched
        for (char32_t c : lines[j]) {
            const Glyph& g = glyphs.glyph(c);
            const float advance = (style.horizontal ? g.advance : 1.0f) * size;
            for (const Vec2& p : g.triangles) {
                const float gx = p[0] * size, gy = p[1] * size;
                if (style.horizontal) {
                    // Right-to-left mirrors the layout: each glyph's left edge sits at minus the
                    // stretched end of its advance, so the first character ends at -offset.
                    const float left = style.leftToRight ? pen * k + offset : -((pen + advance) * k + offset);
                    points.push_back({left + gx * k, across + gy});
                } else {
                    // Vertical glyphs are centred in their column by half their own advance and
                    // raised by the font's descent, and their cells are stacked downward from
                    // -offset when topToBottom.
                    const float bottom = style.topToBottom ? -((pen + advance) * k + offset) : pen * k + offset;
                    points.push_back({across - g.advance * size / 2 + gx, bottom + (glyphs.descent() * size + gy) * k});
                }
            }
            pen += advance;
        }
    }
    // A layout that produced no triangles returns the empty mesh before the corner search, which
    // reads points[0].
    if (points.empty()) return mesh;
    Vec2 low{points[0]};
    for (const Vec2& p : points) low = {std::min(low[0], p[0]), std::min(low[1], p[1])};
    for (const Vec2& p : points)
        mesh.addVertex({p[0], p[1], 0}, {0, 0, 1}, {1, 1, 1}, {(p[0] - low[0]) / size, (p[1] - low[1]) / size});
    return mesh;
}

}  // namespace vrml::render
