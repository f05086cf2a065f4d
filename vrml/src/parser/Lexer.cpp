// Lexer: the slower and rarer paths (messages, strings, integers, skipping).
#include "Lexer.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace vrml::detail {

// All cursors start at the first byte and line_ starts at 1, so the first column reported is 1.
Lexer::Lexer(std::string_view text, std::string fileName)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), lineStart_(text.data()),
      fileName_(std::move(fileName))
{
}

void Lexer::fail(SourcePosition at, const std::string& message) const
{
    // Every lexer error goes through here, so each message carries "file:line:column:".
    throw ParseError(fileName_, at, message);
}

// Used only to build messages. It skips space first, so it moves the cursor, which is harmless
// because a failure follows. Words and number-like runs are cut at 40 characters.
std::string Lexer::describeNext()
{
    skipSpace();
    if (p_ >= end_) return "the end of the file";
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') return "a string";
    if (isIdFirstChar(c)) {
        const char* q = p_;
        while (q < end_ && isIdRestChar(static_cast<unsigned char>(*q)) && q - p_ < 40) ++q;
        std::string word(p_, q);
        if (findInvalidUtf8(word.data(), word.data() + word.size())) return "text that is not valid UTF-8";
        return "'" + word + "'";
    }
    // A number-like run is shown up to the next separator, for example "'1.2.3'" when a second dot
    // makes the text no number.
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        const char* q = p_;
        while (q < end_ && q - p_ < 40 && !std::strchr(" \t\r\n,[]{}#\"", *q)) ++q;
        return "'" + std::string(p_, q) + "'";
    }
    // Control bytes and bytes outside ASCII are shown in hex, because printing them raw could
    // garble the message.
    if (c < 0x20 || c >= 0x7f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
        return buf;
    }
    return std::string("'") + static_cast<char>(c) + "'";
}

void Lexer::expect(char c, const char* what)
{
    // Produces messages such as "Expected '.' between the node name and the eventOut, found 'TO'."
    if (!accept(c)) fail(std::string("Expected '") + c + "' " + what + ", found " + describeNext() + ".");
}

bool Lexer::atIdentifier()
{
    skipSpace();
    return p_ < end_ && isIdFirstChar(static_cast<unsigned char>(*p_));
}

std::string_view Lexer::peekIdentifier()
{
    // Skips space but consumes nothing else; the view points into the text, so it stays valid for
    // as long as the text does.
    if (!atIdentifier()) return {};
    const char* q = p_ + 1;
    while (q < end_ && isIdRestChar(static_cast<unsigned char>(*q))) ++q;
    return std::string_view(p_, static_cast<std::size_t>(q - p_));
}

std::string_view Lexer::identifier(const char* what)
{
    if (!atIdentifier()) fail(std::string("Expected ") + what + ", found " + describeNext() + ".");
    // Taken after atIdentifier has skipped space, so the column is that of the identifier's first
    // character.
    const SourcePosition at = position();
    const char* start = p_++;
    bool ascii = static_cast<unsigned char>(*start) < 0x80;
    while (p_ < end_ && isIdRestChar(static_cast<unsigned char>(*p_))) {
        ascii &= static_cast<unsigned char>(*p_) < 0x80;
        ++p_;
    }
    // The UTF-8 check runs only when a byte of 0x80 or above was seen, which keeps plain ASCII
    // names fast.
    if (!ascii) checkUtf8(start, p_, at, what);
    return std::string_view(start, static_cast<std::size_t>(p_ - start));
}

bool Lexer::acceptKeyword(std::string_view keyword)
{
    // The whole identifier must equal the keyword, so "TRUEX" does not match TRUE. The cursor can
    // be moved by the keyword's size because identifiers hold no line breaks.
    if (peekIdentifier() != keyword) return false;
    p_ += keyword.size();
    return true;
}

// Consumes nothing. "-.5", "+3" and ".5" count as numbers; "-x" and "." followed by no digit do
// not.
bool Lexer::atNumber()
{
    skipSpace();
    const char* s = p_;
    if (s < end_ && (*s == '+' || *s == '-')) ++s;
    if (s < end_ && *s == '.') ++s;
    return s < end_ && *s >= '0' && *s <= '9';
}

// Reached when the fast float path could not read the text, for instance when the value lies
// beyond float range. The value is read as a double and rejected if its magnitude is above the
// largest float; a double overflow such as "1e400" makes from_chars fail and ends in the generic
// message.
float Lexer::readFloatSlow(const char* what)
{
    // Values beyond float range (or below its smallest step) still read as the nearest float.
    skipSpace();
    const char* s = p_;
    // std::from_chars accepts no leading '+', so it is stepped over by hand here and in
    // readDouble.
    if (s < end_ && *s == '+') ++s;
    if (s < end_ && ((*s >= '0' && *s <= '9') || *s == '.' || *s == '-') && signAllowed(s)) {
        double d;
        auto r = std::from_chars(s, end_, d);
        if (r.ec == std::errc()) {
            if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max())
                fail(std::string("The number for ") + what + " is too large for a float.");
            p_ = r.ptr;
            return static_cast<float>(d);
        }
    }
    fail(std::string("Expected a number for ") + what + ", found " + describeNext() + ".");
}

// No fast path: a double is read directly. An out-of-range result gets its own message; other
// failures say what was found instead.
double Lexer::readDouble(const char* what)
{
    skipSpace();
    const char* s = p_;
    if (s < end_ && *s == '+') ++s;
    if (s < end_ && ((*s >= '0' && *s <= '9') || *s == '.' || *s == '-') && signAllowed(s)) {
        double v;
        auto r = std::from_chars(s, end_, v);
        if (r.ec == std::errc()) { p_ = r.ptr; return v; }
        if (r.ec == std::errc::result_out_of_range) fail(std::string("The number for ") + what + " is out of range.");
    }
    fail(std::string("Expected a number for ") + what + ", found " + describeNext() + ".");
}

namespace {

// Reads [-+]digits or [-+]0xHEX at s; stores the value and the end. False when there is none.
bool readInteger(const char* s, const char* end, long long& value, const char*& after, bool& overflow)
{
    overflow = false;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) { negative = *s == '-'; ++s; }
    int base = 10;
    // Hexadecimal needs a hex digit right after "0x". "0xG" stays decimal and reads as 0, leaving
    // the cursor at 'x'.
    if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        const char c = s[2];
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) { base = 16; s += 2; }
    }
    // In base 16 the first character was already checked above, so only base 10 needs a digit
    // here.
    if (s >= end || !((*s >= '0' && *s <= '9') || (base == 16))) return false;
    unsigned long long magnitude = 0;
    auto r = std::from_chars(s, end, magnitude, base);
    // On overflow `after` is left unset; both callers test `overflow` before they use it.
    if (r.ec == std::errc::result_out_of_range) { overflow = true; return true; }
    if (r.ec != std::errc()) return false;
    after = r.ptr;
    // More than 32 bits is an overflow even though the value fits in unsigned long long.
    if (magnitude > 0xFFFFFFFFull) { overflow = true; return true; }
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // Hexadecimal is read as a 32-bit pattern: 0xFFFFFFFF gives -1 and 0x80000000 gives
    // -2147483648. Decimal 4294967295 stays positive, and readInt32Slow then rejects it.
    if (base == 16 && !negative && magnitude > 0x7FFFFFFFull) value = static_cast<long long>(magnitude) - 0x100000000ll;
    return true;
}

}  // namespace

// Reached when the inline fast path could not read a plain decimal: a leading '+', "0x", a value
// out of range, or digits followed by '.', 'e' or further glue.
std::int32_t Lexer::readInt32Slow(const char* what)
{
    skipSpace();
    long long v = 0;
    const char* after = nullptr;
    bool overflow = false;
    if (!readInteger(p_, end_, v, after, overflow))
        fail(std::string("Expected an integer for ") + what + ", found " + describeNext() + ".");
    if (overflow || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        fail(std::string("The integer for ") + what + " is out of the 32-bit range.");
    // "3.5" or "2e3" where an integer is wanted fails here instead of reading 3 and leaving ".5"
    // to be misread as the next value.
    if (after < end_ && (*after == '.' || *after == 'e' || *after == 'E'))
        fail(std::string("Expected an integer for ") + what + ", found " + describeNext() + ".");
    p_ = after;
    return static_cast<std::int32_t>(v);
}

// Accepts everything from -2147483648 up to 0xFFFFFFFF; negative values keep their 32-bit pattern,
// so -1 gives 0xFFFFFFFF. Unlike readInt32Slow, nothing after the digits is checked.
std::uint32_t Lexer::readPixel(const char* what)
{
    skipSpace();
    long long v = 0;
    const char* after = nullptr;
    bool overflow = false;
    if (!readInteger(p_, end_, v, after, overflow))
        fail(std::string("Expected an integer for ") + what + ", found " + describeNext() + ".");
    if (overflow || v < std::numeric_limits<std::int32_t>::min() || v > 0xFFFFFFFFll)
        fail(std::string("The integer for ") + what + " is out of the 32-bit range.");
    p_ = after;
    return static_cast<std::uint32_t>(v);
}

bool Lexer::readBool(const char* what)
{
    // acceptKeyword matches whole identifiers only, so "TRUEish" fails with a message instead of
    // reading TRUE.
    if (acceptKeyword("TRUE")) return true;
    if (acceptKeyword("FALSE")) return false;
    fail(std::string("Expected TRUE or FALSE for ") + what + ", found " + describeNext() + ".");
}

std::string Lexer::readString(const char* what)
{
    skipSpace();
    if (p_ >= end_ || *p_ != '"') fail(std::string("Expected a string for ") + what + ", found " + describeNext() + ".");
    // Position of the opening quote, so an unclosed string or bad UTF-8 is reported where the
    // string begins.
    const SourcePosition at = position();
    const char* start = ++p_;
    bool ascii = true;
    // First, the run up to a quote or backslash is scanned and copied in one piece; line breaks
    // inside it are counted so that later positions stay right.
    while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
        const unsigned char c = static_cast<unsigned char>(*p_);
        ascii &= c < 0x80;
        if (c == '\n' || c == '\r') { countLineBreak(p_); lineStart_ = p_ + 1; }
        ++p_;
    }
    std::string text(start, p_);
    // After each backslash the next byte is appended as it is and the backslash dropped: the text
    // a\"b yields a"b. Scanning then continues up to the next quote or backslash.
    while (p_ < end_ && *p_ == '\\') {
        // An escaped character stands for itself (\" and \\ in practice).
        ++p_;
        // A backslash as the last byte of the text leaves the loop, and the check below reports
        // the missing closing quote.
        if (p_ >= end_) break;
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '\n' || c == '\r') { countLineBreak(p_); lineStart_ = p_ + 1; }
        ascii &= c < 0x80;
        text += static_cast<char>(c);
        ++p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
            const unsigned char d = static_cast<unsigned char>(*p_);
            ascii &= d < 0x80;
            if (d == '\n' || d == '\r') { countLineBreak(p_); lineStart_ = p_ + 1; }
            text += static_cast<char>(d);
            ++p_;
        }
    }
    if (p_ >= end_) fail(at, std::string("The string for ") + what + " has no closing quote.");
    ++p_;  // the closing quote
    // UTF-8 is checked on the decoded text, after the escapes are removed.
    if (!ascii) checkUtf8(text.data(), text.data() + text.size(), at, what);
    return text;
}

void Lexer::checkUtf8(const char* from, const char* to, SourcePosition at, const char* what) const
{
    if (findInvalidUtf8(from, to)) fail(at, std::string("The text of ") + what + " is not valid UTF-8.");
}

// Brackets inside strings do not count, since strings are read whole with readString, and neither
// do brackets inside comments, which skipSpace steps over. A mismatched closer such as "{ ]"
// fails.
void Lexer::skipGroup()
{
    skipSpace();
    const SourcePosition at = position();
    if (p_ >= end_ || (*p_ != '{' && *p_ != '[')) fail(std::string("Expected '{' or '[', found ") + describeNext() + ".");
    // A stack of the expected closing characters, kept in a string so nesting costs no recursion.
    std::string closers;
    while (p_ < end_) {
        const char c = *p_;
        if (c == '{' || c == '[') {
            closers += c == '{' ? '}' : ']';
            ++p_;
        } else if (c == '}' || c == ']') {
            if (closers.empty() || closers.back() != c) fail(std::string("Unexpected '") + c + "' inside a skipped part.");
            closers.pop_back();
            ++p_;
            if (closers.empty()) return;
        } else if (c == '"') {
            readString("a skipped value");
        } else if (c == '#' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
            skipSpace();
        } else {
            // Any other byte is stepped over one at a time; only brackets, strings, space and
            // comments affect the nesting.
            ++p_;
        }
    }
    // Reached only when the text ends with groups still open; the message points at the outermost
    // opening character.
    fail(at, "This '{' or '[' is never closed.");
}

void Lexer::skipToken()
{
    skipSpace();
    // At the end of the text nothing is skipped and no error is raised.
    if (p_ >= end_) return;
    const char c = *p_;
    if (c == '"') {
        readString("a skipped value");
    } else if (isIdFirstChar(static_cast<unsigned char>(c))) {
        // Goes through identifier(), so a skipped word that is not valid UTF-8 still fails.
        identifier("a name");
    } else if (c == '{' || c == '}' || c == '[' || c == ']' || c == '.') {
        ++p_;
    } else {
        while (p_ < end_ && !std::strchr(" \t\r\n,[]{}#\"", *p_)) ++p_;
    }
}

}  // namespace vrml::detail
