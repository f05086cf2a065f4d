/*
 * Parses the text of a signed component description into a ComponentManifest. The text must start
 * with the exact header line, followed by "key value" lines, and every line must end in a line
 * feed. The keys identifier, session, entry and name may each appear once. Each file line carries
 * a SHA-256 digest and a relative path. Parsing stops at the first bad line and returns an error
 * naming that line's number; otherwise it returns the manifest with an empty error.
 */
#include "ComponentManifest.hpp"

#include <set>

namespace qcl {
namespace {

// The first line must equal this text exactly, so trailing spaces or a carriage return before the
// line feed make the whole description fail.
constexpr std::string_view kHeader = "lumora-component 1";
constexpr std::size_t kMaxPath = 4096;

// True only for a non-empty run of 0-9 and a-f; uppercase is refused, so digests can later be
// compared as plain strings.
bool isLowerHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return !text.empty();
}

// Accepts 1 to 255 letters, digits, underscores and dots that neither start nor end with a dot:
// "pkg.mod" passes, ".mod" and "mod." fail.
bool isModuleName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!ok) return false;
    }
    return name.front() != '.' && name.back() != '.';
}

ManifestResult fail(std::size_t line, const std::string& what) {
    return {std::nullopt, "line " + std::to_string(line) + ": " + what};
}

}  // namespace

// The loop runs while start <= size, so the part after the last slash is also checked; a trailing
// slash therefore yields an empty final part, and "a/", "a//b" and "a/../b" are all refused.
bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > kMaxPath || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    return true;
}

ManifestResult parseManifest(std::string_view bytes) {
    // Checked before any scanning, so input over the limit is refused without being parsed.
    if (bytes.size() > kMaxManifestBytes) return {std::nullopt, "the description is larger than 8 MiB"};
    ComponentManifest manifest;
    std::set<std::string, std::less<>> seen;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    bool sawHeader = false;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        // An unterminated final line is an error rather than being silently accepted or dropped.
        if (end == std::string_view::npos) return fail(lineNumber + 1, "the last line has no line feed");
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!sawHeader) {
            if (line != kHeader) return fail(lineNumber, "not a Lumora component description");
            sawHeader = true;
            continue;
        }
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return fail(lineNumber, "a key without a value");
        std::string_view key = line.substr(0, space);
        // The value is everything after the first space and may itself contain spaces.
        std::string_view value = line.substr(space + 1);
        if (key == "identifier" || key == "session" || key == "entry" || key == "name") {
            std::string& slot = key == "identifier" ? manifest.identifier
                                : key == "session"  ? manifest.session
                                : key == "name"     ? manifest.name
                                                    : manifest.entry;
            // Values must be non-empty to be stored, so a non-empty slot means the key was already
            // given.
            if (!slot.empty()) return fail(lineNumber, "'" + std::string(key) + "' is given twice");
            if (value.empty() || value.size() > 1024) return fail(lineNumber, "a bad '" + std::string(key) + "'");
            if (key == "entry" && !isModuleName(value)) return fail(lineNumber, "the entry is not a module name");
            slot = std::string(value);
        } else if (key == "file") {
            std::size_t gap = value.find(' ');
            // The gap must be at index 64: for "<64 hex> lib/a.py", substr(65) is "lib/a.py", and
            // an empty path is caught by the path check.
            if (gap != 64 || !isLowerHex(value.substr(0, 64)))
                return fail(lineNumber, "a file line needs a SHA-256 digest in 64 lowercase hex digits");
            std::string_view path = value.substr(65);
            if (!isSafeRelativePath(path)) return fail(lineNumber, "an unsafe file path");
            if (!seen.emplace(path).second) return fail(lineNumber, "the file '" + std::string(path) + "' is listed twice");
            manifest.files.push_back({std::string(value.substr(0, 64)), std::string(path)});
        } else {
            return fail(lineNumber, "unknown key '" + std::string(key.substr(0, 64)) + "'");
        }
    }
    // Only empty input reaches this point without a header, because it never enters the loop.
    if (!sawHeader) return {std::nullopt, "the description is empty"};
    // The name line is optional; the identifier, session and entry lines are not.
    if (manifest.identifier.empty() || manifest.session.empty() || manifest.entry.empty())
        return {std::nullopt, "the description lacks its identifier, session or entry"};
    return {std::move(manifest), {}};
}

}  // namespace qcl
