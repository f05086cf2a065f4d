/*
 * Holds two parsed hives, the machine one from system.reg and the user one from user.reg, and
 * answers key opens, value queries and subkey enumeration on them without changing them. A handle
 * carries a list of key layers: classesRoot gives the user's Software\Classes before the
 * machine's, while each other root gives one layer. queryValue takes the first layer holding the
 * value, so the user's value shadows the machine's, and enumKey merges the subkey names of all
 * layers. Loading never throws out of the factories for unreadable files or an out-of-memory
 * parse; both become empty hives.
 */
#include "WineRegistry.hpp"

#include "RegistryName.hpp"
#include "RegistryParser.hpp"
#include "RegistryText.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace winereg {

namespace {

// Follows one backslash-separated name at a time; empty names from a doubled, leading or trailing
// backslash are skipped, so an empty path returns key itself. A missing name yields nullptr, which
// ends the loop and stays the result.
const RegistryKey* findPath(const RegistryKey* key, std::string_view path) {
    while (key != nullptr && !path.empty()) {
        const std::size_t separator = path.find('\\');
        const std::string_view name = path.substr(0, separator);
        if (!name.empty()) key = key->findSubkey(name);
        if (separator == std::string_view::npos) break;
        path.remove_prefix(separator + 1);
    }
    return key;
}

// The whole path when it has no backslash.
std::string_view firstComponent(std::string_view path) {
    return path.substr(0, path.find('\\'));
}

// A registry file's text; empty when it cannot be read (or is too large to hold).
std::string readFile(const std::filesystem::path& path) {
    try {
        std::error_code error;
        // The error_code form reports a missing path as false instead of throwing.
        if (!std::filesystem::is_regular_file(path, error)) return {};
        std::ifstream in(path, std::ios::binary);
        if (!in) return {};
        // Binary mode keeps the bytes exactly as stored in the file.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A read error partway through gives an empty text, never a partial one.
        if (in.bad()) return {};
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

// Only an allocation failure becomes an empty hive; any other exception from parseRegistry leaves
// this function.
std::unique_ptr<RegistryKey> parseOrEmpty(std::string_view text) {
    try {
        return parseRegistry(text);
    } catch (const std::bad_alloc&) {
        return std::make_unique<RegistryKey>();
    }
}

// The ANSI form of a value: string types converted from UTF-16 to UTF-8.
std::string ansiData(const RegistryValue& value) {
    // A string value's UTF-16LE bytes become code units and then UTF-8; its terminating 0 unit
    // becomes a 0 byte, so the text keeps its terminator.
    if (!value.isString()) return value.bytes;
    return utf8FromUtf16(utf16FromBytes(value.bytes));
}

}  // namespace

// A null hive becomes an empty key, so each member always points to a key and layers never hold
// null.
WineRegistry::WineRegistry(std::unique_ptr<RegistryKey> machine, std::unique_ptr<RegistryKey> user)
    : machine_(machine ? std::move(machine) : std::make_unique<RegistryKey>()),
      user_(user ? std::move(user) : std::make_unique<RegistryKey>()) {}

WineRegistry WineRegistry::fromPrefix(const std::filesystem::path& prefix) {
    return WineRegistry(parseOrEmpty(readFile(prefix / "system.reg")), parseOrEmpty(readFile(prefix / "user.reg")));
}

WineRegistry WineRegistry::fromEnvironment() {
    const char* prefix = std::getenv("WINEPREFIX");
    // An empty WINEPREFIX counts as unset.
    if (prefix != nullptr && *prefix != '\0') return fromPrefix(prefix);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fromPrefix(std::filesystem::path(home) / ".wine");
    return WineRegistry(nullptr, nullptr);
}

WineRegistry WineRegistry::fromText(std::string_view systemReg, std::string_view userReg) {
    return WineRegistry(parseOrEmpty(systemReg), parseOrEmpty(userReg));
}

std::optional<RegistryKeyHandle> WineRegistry::openKey(RootKey root, std::string_view subKey) const {
    std::vector<const RegistryKey*> layers;
    switch (root) {
        case RootKey::classesRoot:
            // The user layer goes first, so queryValue finds the user's value before the
            // machine's.
            for (const RegistryKey* hive : {user_.get(), machine_.get()}) {
                if (const RegistryKey* key = findPath(findPath(hive, "Software\\Classes"), subKey)) layers.push_back(key);
            }
            break;
        case RootKey::currentUser:
            if (const RegistryKey* key = findPath(user_.get(), subKey)) layers.push_back(key);
            break;
        case RootKey::localMachine: {
            const RegistryKey* key = findPath(machine_.get(), subKey);
            // The fallback runs only when the plain lookup fails and the first name is "Software"
            // in any case.
            if (key == nullptr && sameRegistryName(firstComponent(subKey), "Software")) {
                // Example: "Software\Foo\Bar" leaves "Foo\Bar"; "Software" alone has no separator,
                // so std::min keeps the offset at its size and the rest is "", opening Wow6432Node
                // itself.
                const std::string_view rest = subKey.substr(std::min(subKey.size(), firstComponent(subKey).size() + 1));
                key = findPath(findPath(machine_.get(), "Software\\Wow6432Node"), rest);
            }
            if (key != nullptr) layers.push_back(key);
            break;
        }
    }
    if (layers.empty()) return std::nullopt;
    return RegistryKeyHandle(std::move(layers));
}

std::optional<RegistryKeyHandle> WineRegistry::openKey(const RegistryKeyHandle& parent, std::string_view subKey) const {
    std::vector<const RegistryKey*> layers;
    // Layer order is kept, so a child of a classesRoot handle still looks in the user's layer
    // first.
    for (const RegistryKey* layer : parent.layers()) {
        if (const RegistryKey* key = findPath(layer, subKey)) layers.push_back(key);
    }
    if (layers.empty()) return std::nullopt;
    return RegistryKeyHandle(std::move(layers));
}

RegQueryResult WineRegistry::queryValue(const RegistryKeyHandle& key, std::string_view name,
                                        std::size_t bufferSize) const {
    for (const RegistryKey* layer : key.layers()) {
        const RegistryValue* value = layer->findValue(name);
        if (value == nullptr) continue;
        std::string data = ansiData(*value);
        // The size compared includes the terminator; moreData still reports the type, but no data.
        if (data.size() > bufferSize) return RegQueryResult{RegStatus::moreData, value->type, {}};
        return RegQueryResult{RegStatus::success, value->type, std::move(data)};
    }
    return RegQueryResult{RegStatus::fileNotFound, 0, {}};
}

RegEnumResult WineRegistry::enumKey(const RegistryKeyHandle& key, std::size_t index, std::size_t bufferSize) const {
    // With one layer the index counts straight through the key's own subkey container, in its
    // iteration order.
    if (key.layers().size() == 1) {
        const auto& subkeys = key.layers().front()->subkeys();
        if (index >= subkeys.size()) return RegEnumResult{RegStatus::noMoreItems, {}};
        const std::string& name = std::next(subkeys.begin(), static_cast<std::ptrdiff_t>(index))->first;
        // The extra 1 is the terminator, so a 255-character name needs a buffer of 256.
        if (name.size() + 1 > bufferSize) return RegEnumResult{RegStatus::moreData, {}};
        return RegEnumResult{RegStatus::success, name};
    }
    // The merged subkeys of all layers in index order, a name the user's layer has shadowing the
    // machine's.
    std::vector<std::string_view> names;
    for (const RegistryKey* layer : key.layers()) {
        for (const auto& [name, subkey] : layer->subkeys()) {
            // names stays sorted by RegistryNameLess, and sameRegistryName skips a name an earlier
            // layer already added, so the user's spelling of it is the one kept.
            const auto at = std::lower_bound(names.begin(), names.end(), name, RegistryNameLess{});
            if (at == names.end() || !sameRegistryName(*at, name)) names.insert(at, name);
        }
    }
    if (index >= names.size()) return RegEnumResult{RegStatus::noMoreItems, {}};
    const std::string_view name = names[index];
    if (name.size() + 1 > bufferSize) return RegEnumResult{RegStatus::moreData, {}};
    return RegEnumResult{RegStatus::success, std::string(name)};
}

}  // namespace winereg
