// Lexer: the tokens of VRML97 text (identifiers, numbers, strings, punctuation) read straight from
// a memory buffer, with line and column kept for messages.
#pragma once

#include "ParseError.h"
#include "../fields/Utf8Text.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrml::detail {

class Lexer {
public:
    // text must stay alive while the lexer is used; fileName is only used in messages.
    Lexer(std::string_view text, std::string fileName);

    const std::string& fileName() const { return fileName_; }
    SourcePosition position() const { return {line_, static_cast<int>(p_ - lineStart_) + 1}; }
    // Where the next token starts.
    SourcePosition here() { skipSpace(); return position(); }
    [[noreturn]] void fail(const std::string& message) const { fail(position(), message); }
    [[noreturn]] void fail(SourcePosition at, const std::string& message) const;

    // Skips blanks, commas, line breaks and comments.
    void skipSpace()
    {
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == ',') {
                ++p_;
            } else if (c == '\n' || c == '\r') {
                countLineBreak(p_);
                lineStart_ = ++p_;
            } else if (c == '#') {
                // A comment ends at the line's end, which old-style text marks with CR alone.
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            } else {
                break;
            }
        }
    }

    bool atEnd() { skipSpace(); return p_ >= end_; }
    // Steps over a UTF-8 byte order mark at the very start of the text.
    void skipByteOrderMark()
    {
        if (p_ == begin_ && end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") lineStart_ = p_ += 3;
    }
    // The next significant character, or '\0' at the end.
    char peek() { skipSpace(); return p_ < end_ ? *p_ : '\0'; }
    bool accept(char c)
    {
        skipSpace();
        if (p_ < end_ && *p_ == c) { ++p_; return true; }
        return false;
    }
    void expect(char c, const char* what);

    // Identifiers (node type names, field names, DEF names, keywords).
    bool atIdentifier();
    std::string_view identifier(const char* what);   // fails when none is there
    bool acceptKeyword(std::string_view keyword);     // consumes it only when it is there
    std::string_view peekIdentifier();                // "" when the next token is not an identifier

    // Values. Each skips leading space and fails with a message naming `what` when the text there
    // is not such a value.
    bool atNumber();
    float readFloat(const char* what)
    {
        skipSpace();
        const char* s = p_;
        if (s < end_ && *s == '+') ++s;
        if (s < end_ && ((*s >= '0' && *s <= '9') || *s == '.' || *s == '-')) {
            float v;
            auto r = std::from_chars(s, end_, v);
            if (r.ec == std::errc() && signAllowed(s)) { p_ = r.ptr; return v; }
        }
        return readFloatSlow(what);
    }
    double readDouble(const char* what);
    std::int32_t readInt32(const char* what)
    {
        skipSpace();
        const char* s = p_;
        if (s < end_ && ((*s >= '0' && *s <= '9') || *s == '-')) {
            std::int32_t v;
            auto r = std::from_chars(s, end_, v);
            // Hexadecimal ("0x..") and anything glued to the digits take the careful path.
            if (r.ec == std::errc() && (r.ptr == end_ || !isNumberGlue(*r.ptr))) { p_ = r.ptr; return v; }
        }
        return readInt32Slow(what);
    }
    std::uint32_t readPixel(const char* what);   // decimal or hexadecimal, up to 32 bits
    bool readBool(const char* what);
    std::string readString(const char* what);

    // Skips one balanced {...} or [...] group whose opening character is next.
    void skipGroup();
    // Skips any single token (identifier, number, string or punctuation character).
    void skipToken();

    // A place in the text to come back to (looking ahead more than one token).
    struct Mark {
        const char* p;
        const char* lineStart;
        int line;
    };
    Mark mark() const { return {p_, lineStart_, line_}; }
    void reset(const Mark& m) { p_ = m.p; lineStart_ = m.lineStart; line_ = m.line; }

    // The rest of the text, for messages about where parsing stopped.
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }

private:
    // from_chars takes "-inf"/"-nan" and a lone sign; only real numbers are numbers here.
    bool signAllowed(const char* s) const
    {
        if (*s != '-') return true;
        return s + 1 < end_ && ((s[1] >= '0' && s[1] <= '9') || s[1] == '.');
    }
    float readFloatSlow(const char* what);
    std::int32_t readInt32Slow(const char* what);
    static bool isNumberGlue(char c) { return c == '.' || c == 'x' || c == 'X' || c == 'e' || c == 'E' || (c >= '0' && c <= '9'); }
public:
    // Words for what comes next in the text ("'abc'", "the end of the file", ...), for messages.
    std::string describeNext();

private:
    // A line ends with LF, CR or CR LF; the LF of a CR LF pair starts no further line.
    void countLineBreak(const char* at)
    {
        if (*at == '\r' || at == begin_ || at[-1] != '\r') ++line_;
    }
    void checkUtf8(const char* from, const char* to, SourcePosition at, const char* what) const;

    const char* begin_;
    const char* p_;
    const char* end_;
    const char* lineStart_;
    int line_ = 1;
    std::string fileName_;
};

// Characters of VRML97 identifiers.
inline bool isIdFirstChar(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f) return false;
    switch (c) {
    case '"': case '#': case '\'': case '+': case ',': case '-': case '.':
    case '[': case '\\': case ']': case '{': case '}':
        return false;
    default:
        return !(c >= '0' && c <= '9');
    }
}

inline bool isIdRestChar(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f) return false;
    switch (c) {
    case '"': case '#': case '\'': case ',': case '.': case '[': case '\\': case ']': case '{': case '}':
        return false;
    default:
        return true;
    }
}

}  // namespace vrml::detail
