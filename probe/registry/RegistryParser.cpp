/*
 * Parses Wine registry text into a tree of RegistryKey under an unnamed root. The first line must
 * be the header; otherwise the root stays empty. Each "[path]" line walks from the root, creating
 * missing keys, and makes the last one current. Each value line goes into the current key. A
 * damaged key line leaves no current key, so its values are dropped. Hex data may read further
 * lines from the same LineReader, so the line loop and the value parsers share their position.
 */
#include "RegistryParser.hpp"

#include "RegistryText.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace winereg {

namespace {

// Only whitespace may follow the header on the first line.
constexpr std::string_view header = "WINE REGISTRY Version 2";
// A key line with more components than this, or with a longer component, is dropped whole.
constexpr std::size_t maxKeyDepth = 512;
constexpr std::size_t maxKeyNameLength = 255;

bool isSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimLeft(std::string_view s) noexcept {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    return s;
}

bool isHexDigit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Splits the text into lines (LF, with an optional CR before it).
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next() {
        if (position_ >= text_.size()) return std::nullopt;
        std::size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(position_, end - position_);
        // Moving past the newline means a text ending in "\n" gives no empty last line. For
        // example, "a\r\nb" gives "a" and then "b".
        position_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// "[Software\\Classes\\.wrl] 1797080253": the path's components, or nothing when damaged.
std::optional<std::vector<std::string>> parseKeyLine(std::string_view line) {
    // Parsing starts after '[' and stops at ']', so anything after the bracket is never read. A
    // component must be 1 to 255 units long with no NUL. "a\\\\b" or a leading separator makes an
    // empty component and rejects the key.
    const auto name = readEscapedString(line.substr(1), ']');
    if (!name) return std::nullopt;
    std::vector<std::string> components;
    std::u16string_view rest = name->units;
    while (true) {
        const std::size_t separator = rest.find(u'\\');
        const std::u16string_view component = rest.substr(0, separator);
        if (component.empty() || component.size() > maxKeyNameLength || component.find(u'\0') != component.npos) {
            return std::nullopt;
        }
        components.push_back(utf8FromUtf16(component));
        // The check comes after the push, so 512 components pass and the 513th fails.
        if (components.size() > maxKeyDepth) return std::nullopt;
        if (separator == std::u16string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    return components;
}

// Comma-separated hex bytes, continued over lines that end in a backslash.
std::optional<std::string> parseHexData(std::string_view data, LineReader& lines) {
    std::string bytes;
    while (true) {
        data = trimLeft(data);
        // Each byte is a run of hex digits, and commas are optional. "0ff" gives 255, while "100"
        // fails at its third digit.
        while (!data.empty() && isHexDigit(data.front())) {
            std::uint32_t value = 0;
            std::size_t digits = 0;
            while (digits < data.size() && isHexDigit(data[digits])) {
                const char c = data[digits];
                const std::uint32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                value = value * 16 + digit;
                if (value > 0xFF) return std::nullopt;
                ++digits;
            }
            bytes.push_back(static_cast<char>(value));
            data = trimLeft(data.substr(digits));
            if (!data.empty() && data.front() == ',') data = trimLeft(data.substr(1));
        }
        if (data.empty()) return bytes;
        // Only a backslash followed by nothing but whitespace continues onto the next line. Any
        // other leftover character damages the value, as does running out of lines.
        if (data.front() != '\\' || !trimLeft(data.substr(1)).empty()) return std::nullopt;
        const auto continuation = lines.next();
        if (!continuation) return std::nullopt;
        data = *continuation;
    }
}

std::optional<RegistryValue> stringValue(std::uint32_t type, std::string_view quoted) {
    const auto text = readEscapedString(quoted, '"');
    if (!text) return std::nullopt;
    std::u16string units = text->units;
    // A terminating NUL unit is stored with the string's data.
    units.push_back(u'\0');
    return RegistryValue{type, bytesFromUtf16(units)};
}

// The part after "=": the value's type and bytes, or nothing when damaged.
std::optional<RegistryValue> parseValueData(std::string_view data, LineReader& lines) {
    struct StringForm {
        std::string_view prefix;
        std::uint32_t type;
    };
    // A bare quote and "str:" both give REG_SZ. "str(2):" gives REG_EXPAND_SZ and "str(7):" gives
    // REG_MULTI_SZ.
    static constexpr StringForm stringForms[] = {
        {"\"", REG_SZ}, {"str:\"", REG_SZ}, {"str(2):\"", REG_EXPAND_SZ}, {"str(7):\"", REG_MULTI_SZ}};
    for (const auto& form : stringForms) {
        if (data.starts_with(form.prefix)) return stringValue(form.type, data.substr(form.prefix.size()));
    }
    if (data.starts_with("dword:")) {
        std::string_view digits = data.substr(6);
        std::size_t count = 0;
        while (count < digits.size() && isHexDigit(digits[count])) ++count;
        // One to eight hex digits, with only whitespace after, so from_chars cannot overflow 32
        // bits.
        if (count == 0 || count > 8 || !trimLeft(digits.substr(count)).empty()) return std::nullopt;
        std::uint32_t value = 0;
        std::from_chars(digits.data(), digits.data() + count, value, 16);
        std::string bytes;
        // Bytes are stored low byte first: dword:00000102 gives 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        return RegistryValue{REG_DWORD, bytes};
    }
    if (data.starts_with("hex:")) {
        auto bytes = parseHexData(data.substr(4), lines);
        if (!bytes) return std::nullopt;
        return RegistryValue{REG_BINARY, std::move(*bytes)};
    }
    if (data.starts_with("hex(")) {
        const std::string_view rest = data.substr(4);
        const std::size_t close = rest.find("):");
        // The type inside "hex(...)" is one to eight hex digits and must be read whole, so
        // "hex(7):" gives type 7.
        if (close == std::string_view::npos || close == 0 || close > 8) return std::nullopt;
        std::uint32_t type = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + close, type, 16);
        if (error != std::errc() || end != rest.data() + close) return std::nullopt;
        auto bytes = parseHexData(rest.substr(close + 2), lines);
        if (!bytes) return std::nullopt;
        return RegistryValue{type, std::move(*bytes)};
    }
    return std::nullopt;
}

// '@=...' or '"name"=...' into key (nothing happens when the line is damaged).
void parseValueLine(std::string_view line, LineReader& lines, RegistryKey* key) {
    std::string name;
    std::string_view rest;
    // The caller has checked the first character, so the line is not empty. '@' leaves the name
    // empty, which selects the default value.
    if (line.front() == '@') {
        rest = line.substr(1);
    } else {
        const auto quoted = readEscapedString(line.substr(1), '"');
        if (!quoted) return;
        name = utf8FromUtf16(quoted->units);
        // consumed counts from after the opening quote, hence the 1.
        rest = line.substr(1 + quoted->consumed);
    }
    rest = trimLeft(rest);
    if (rest.empty() || rest.front() != '=') return;
    auto value = parseValueData(trimLeft(rest.substr(1)), lines);
    // A key dropped as damaged takes its values with it; the continuation lines of its hex data
    // have been read all the same.
    if (value && key != nullptr) key->setValue(name, std::move(*value));
}

}  // namespace

std::unique_ptr<RegistryKey> parseRegistry(std::string_view text) {
    auto root = std::make_unique<RegistryKey>();
    LineReader lines(text);
    const auto first = lines.next();
    if (!first || !first->starts_with(header) || !trimLeft(first->substr(header.size())).empty()) return root;

    RegistryKey* current = nullptr;
    while (const auto next = lines.next()) {
        const std::string_view line = trimLeft(*next);
        // Lines starting with ';' or '#' are comments.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Cleared before parsing, so a damaged key line leaves its values with nowhere to go.
            current = nullptr;
            const auto path = parseKeyLine(line);
            if (!path) continue;
            RegistryKey* key = root.get();
            // A path met twice reaches the same keys, so repeated sections merge.
            for (const auto& component : *path) key = &key->subkey(component);
            current = key;
        } else if (line.front() == '@' || line.front() == '"') {
            // Any other line is ignored.
            parseValueLine(line, lines, current);
        }
    }
    return root;
}

}  // namespace winereg
