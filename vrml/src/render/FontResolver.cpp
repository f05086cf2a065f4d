/*
 * Picks a font file for VRML family names and a style through fontconfig. The families are tried
 * in order. The first whose match really carries the asked family wins, and otherwise the first
 * file found is kept as a fallback with a warning.
 */
#include "FontResolver.h"

#include "vrml/System.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace vrml::render {
namespace {

// Deleter that lets unique_ptr destroy fontconfig patterns on every return path.
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// The names VRML97 gives the three generic families, as fontconfig knows them.
std::string familyName(const std::string& family)
{
    if (family == "SERIF") return "serif";
    if (family == "SANS") return "sans-serif";
    if (family == "TYPEWRITER") return "monospace";
    return family;
}

bool isGeneric(const std::string& family) { return family == "SERIF" || family == "SANS" || family == "TYPEWRITER"; }

// The best installed match for one family, and whether it really is that family (fontconfig
// always answers with something).
FontFile match(const std::string& family, const std::string& style, bool& exact)
{
    exact = false;
    if (!FcInit()) return {};
    Pattern pattern(FcPatternCreate());
    if (!pattern) return {};
    const std::string name = familyName(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    const bool bold = style == "BOLD" || style == "BOLDITALIC";
    const bool italic = style == "ITALIC" || style == "BOLDITALIC";
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Asks for outline (scalable) faces, which the glyph outline reader needs.
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    // Config substitution, then default substitution, must run before FcFontMatch so the pattern
    // is complete.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(nullptr, pattern.get(), &result));
    if (!found) return {};
    FcChar8* file = nullptr;
    if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    FontFile out{reinterpret_cast<const char*>(file), 0};
    FcPatternGetInteger(found.get(), FC_INDEX, 0, &out.index);
    FcChar8* foundFamily = nullptr;
    // Generic names always count as exact, since any face fontconfig maps them to is acceptable.
    // Other names must match the returned family, ignoring case.
    exact = isGeneric(family) || (FcPatternGetString(found.get(), FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
                                  foundFamily && FcStrCmpIgnoreCase(foundFamily, reinterpret_cast<const FcChar8*>(name.c_str())) == 0);
    return out;
}

}  // namespace

FontFile resolveFont(const std::vector<std::string>& families, const std::string& style)
{
    // An empty list stands for SERIF.
    const std::vector<std::string> wanted = families.empty() ? std::vector<std::string>{"SERIF"} : families;
    FontFile fallback;
    for (const std::string& family : wanted) {
        bool exact = false;
        FontFile file = match(family, style, exact);
        if (exact && !file.path.empty()) return file;
        // Keeps the first non-exact match that has a path as the fallback.
        if (fallback.path.empty()) fallback = file;
    }
    if (fallback.path.empty()) theSystem->warn("Text: no font is installed; the text is not drawn\n");
    else theSystem->warn("Text: font family \"%s\" not found; drawn in %s\n", wanted.front().c_str(), fallback.path.c_str());
    return fallback;
}

}  // namespace vrml::render
