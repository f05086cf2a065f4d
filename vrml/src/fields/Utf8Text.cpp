// Utf8Text: a byte-by-byte check of UTF-8 sequences.
#include "Utf8Text.h"

namespace vrml::detail {

const char* findInvalidUtf8(const char* from, const char* to)
{
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    const auto* e = reinterpret_cast<const unsigned char*>(to);
    while (s < e) {
        const unsigned char c = *s;
        if (c < 0x80) { ++s; continue; }
        int extra;
        unsigned int cp;
        // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 and above only
        // values past U+10FFFF, so they are rejected here along with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return reinterpret_cast<const char*>(s);
        // The sequence needs extra bytes after s; one cut short at the end is reported at its lead
        // byte.
        if (e - s <= extra) return reinterpret_cast<const char*>(s);
        for (int k = 1; k <= extra; ++k) {
            if ((s[k] & 0xC0) != 0x80) return reinterpret_cast<const char*>(s);
            // Each continuation byte must be 10xxxxxx and adds its low 6 bits to the code point.
            cp = (cp << 6) | (s[k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return reinterpret_cast<const char*>(s);
        s += extra + 1;
    }
    return nullptr;
}

}  // namespace vrml::detail
