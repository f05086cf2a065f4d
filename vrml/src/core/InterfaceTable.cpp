// Interface tables to node types, with defaults written the way the standard writes them.
#include "InterfaceTable.h"

#include "vrml/VrmlMField.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlSField.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrml::detail {

namespace {

// Tokens of a default text: numbers, words (TRUE, FALSE, NULL) and quoted strings; brackets and
// commas only separate.
struct Token {
    // True when the text came between double quotes, so a quoted "TRUE" or "NULL" is read as a
    // string and never as a keyword or a number.
    bool quoted;
    std::string text;
};

// Splits a default text in one pass. For example, "[ 1 1, 1 -1 ]" gives four unquoted tokens 1, 1,
// 1 and -1, and "\"SERIF\"" gives one quoted token SERIF. An empty text gives no tokens.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '[' || c == ']' || c == '\t' || c == '\n') {
            ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            while (i < text.size() && text[i] != '"') {
                // A backslash makes the next character literal, so \" stays inside the string
                // instead of ending it.
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                s += text[i++];
            }
            // Steps over the closing quote before the next token starts.
            ++i;
            out.push_back({true, std::move(s)});
        } else {
            const std::size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != ']' && text[i] != '[') ++i;
            out.push_back({false, std::string(text.substr(start, i - start))});
        }
    }
    return out;
}

// Parses the whole token with std::from_chars, which does not depend on the locale. "1.5x" fails
// because end stops before the x. A quoted token is rejected even when it holds digits.
template <typename T>
T number(const Token& t) {
    if (t.quoted) throw std::invalid_argument("number expected in default value");
    T value{};
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) throw std::invalid_argument("bad number in default value: " + t.text);
    return value;
}

bool boolean(const Token& t) {
    if (!t.quoted && t.text == "TRUE") return true;
    if (!t.quoted && t.text == "FALSE") return false;
    throw std::invalid_argument("TRUE or FALSE expected in default value");
}

template <typename T>
std::vector<T> numbers(const std::vector<Token>& tokens) {
    std::vector<T> out;
    out.reserve(tokens.size());
    for (const Token& t : tokens) out.push_back(number<T>(t));
    return out;
}

void expectCount(const std::vector<Token>& tokens, std::size_t n) {
    if (tokens.size() != n) throw std::invalid_argument("wrong number of values in default value");
}

// Single values of fixed width need exactly F::width tokens, such as the four in "0 0 1 0" for
// SFRotation. They are read as floats and copied in through set().
template <typename F>
std::unique_ptr<VrmlField> floats(const std::vector<Token>& tokens) {
    expectCount(tokens, F::width);
    auto f = std::make_unique<F>();
    const std::vector<float> v = numbers<float>(tokens);
    f->set(v.data());
    return f;
}

// Multiple-value fields take any token count that is a multiple of F::width. For MFVec2f, "[ 1 1,
// 1 -1 ]" gives 4 tokens, 4 % 2 == 0, so two vectors, while 3 tokens would throw. F::value_type
// picks the parse type, so MFInt32 reads integers.
template <typename F>
std::unique_ptr<VrmlField> packed(const std::vector<Token>& tokens) {
    using T = typename F::value_type;
    if (tokens.size() % F::width != 0) throw std::invalid_argument("incomplete value in default value");
    return std::make_unique<F>(numbers<T>(tokens));
}

}  // namespace

// Each case checks the token count and kinds for its type and throws std::invalid_argument on any
// mismatch. A wrong table row is therefore found when the node type is built, before any node uses
// it.
std::unique_ptr<VrmlField> parseDefaultValue(VrmlField::VrmlFieldType type, std::string_view text) {
    const std::vector<Token> t = tokenize(text);
    switch (type) {
    case VrmlField::SFBOOL: expectCount(t, 1); return std::make_unique<VrmlSFBool>(boolean(t[0]));
    case VrmlField::SFINT32: expectCount(t, 1); return std::make_unique<VrmlSFInt32>(number<std::int32_t>(t[0]));
    case VrmlField::SFFLOAT: expectCount(t, 1); return std::make_unique<VrmlSFFloat>(number<float>(t[0]));
    case VrmlField::SFTIME: expectCount(t, 1); return std::make_unique<VrmlSFTime>(number<double>(t[0]));
    case VrmlField::SFSTRING:
        // An empty default text gives the empty string.
        if (t.empty()) return std::make_unique<VrmlSFString>();
        expectCount(t, 1);
        return std::make_unique<VrmlSFString>(t[0].text);
    case VrmlField::SFCOLOR: return floats<VrmlSFColor>(t);
    case VrmlField::SFVEC2F: return floats<VrmlSFVec2f>(t);
    case VrmlField::SFVEC3F: return floats<VrmlSFVec3f>(t);
    case VrmlField::SFROTATION: return floats<VrmlSFRotation>(t);
    // Only empty images are accepted: either no tokens, or "0 0 c" for any component count c.
    case VrmlField::SFIMAGE: {
        auto image = std::make_unique<VrmlSFImage>();
        if (!t.empty()) {
            if (t.size() < 3) throw std::invalid_argument("SFImage default needs width height components");
            const int w = number<int>(t[0]), h = number<int>(t[1]), c = number<int>(t[2]);
            if (w != 0 || h != 0 || t.size() != 3) throw std::invalid_argument("only empty SFImage defaults are used");
            (void)c;
        }
        return image;
    }
    case VrmlField::SFNODE:
        // Accepts an empty text or the single word NULL, and both give an empty SFNode.
        if (!t.empty() && (t.size() != 1 || t[0].text != "NULL")) throw std::invalid_argument("SFNode default must be NULL");
        return std::make_unique<VrmlSFNode>();
    case VrmlField::MFNODE:
        if (!t.empty()) throw std::invalid_argument("MFNode default must be empty");
        return std::make_unique<VrmlMFNode>();
    case VrmlField::MFCOLOR: return packed<VrmlMFColor>(t);
    case VrmlField::MFFLOAT: return packed<VrmlMFFloat>(t);
    case VrmlField::MFINT32: return packed<VrmlMFInt32>(t);
    case VrmlField::MFROTATION: return packed<VrmlMFRotation>(t);
    case VrmlField::MFTIME: return packed<VrmlMFTime>(t);
    case VrmlField::MFVEC2F: return packed<VrmlMFVec2f>(t);
    case VrmlField::MFVEC3F: return packed<VrmlMFVec3f>(t);
    // Every token must be quoted. "[ \"a\" \"b\" ]" gives two strings, and an empty text gives an
    // empty list.
    case VrmlField::MFSTRING: {
        std::vector<std::string> values;
        for (const Token& s : t) {
            if (!s.quoted) throw std::invalid_argument("quoted string expected in default value");
            values.push_back(s.text);
        }
        return std::make_unique<VrmlMFString>(std::move(values));
    }
    default: throw std::invalid_argument("unknown field type in interface table");
    }
}

// Adds the entries in the order the rows list them. Events get no default. Fields and exposed
// fields get their default parsed from defaultText, so a bad default throws here and no type is
// returned.
VrmlNodeTypePtr makeNodeType(const char* name, std::initializer_list<InterfaceRow> rows, VrmlNodeType::Factory factory) {
    auto type = std::make_shared<VrmlNodeType>(name, std::move(factory));
    for (const InterfaceRow& row : rows) {
        switch (row.access) {
        case Access::EventIn: type->addEventIn(row.name, row.type); break;
        case Access::EventOut: type->addEventOut(row.name, row.type); break;
        case Access::Field: type->addField(row.name, row.type, parseDefaultValue(row.type, row.defaultText)); break;
        case Access::ExposedField:
            type->addExposedField(row.name, row.type, parseDefaultValue(row.type, row.defaultText));
            break;
        }
    }
    return type;
}

// Looks the name up once so a node class can keep the index. A negative result from fieldIndex
// means the entry is absent, and that is reported as std::logic_error because the table and the
// class disagree.
int requireEntry(const VrmlNodeType& type, std::string_view name) {
    const int i = type.fieldIndex(name);
    if (i < 0) throw std::logic_error("node type " + type.getName() + " lacks " + std::string(name));
    return i;
}

}  // namespace vrml::detail
