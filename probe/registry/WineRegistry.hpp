// WineRegistry.hpp - the registry of a Wine prefix, read only, through the four registry operations Windows programs use.
#pragma once

#include "RegistryKey.hpp"
#include "RegistryKeyHandle.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace winereg {

enum class RootKey { classesRoot, currentUser, localMachine };

// The Windows result codes of the operations.
enum class RegStatus : long {
    success = 0,
    fileNotFound = 2,
    moreData = 234,
    noMoreItems = 259,
};

struct RegQueryResult {
    RegStatus status = RegStatus::fileNotFound;
    std::uint32_t type = 0;
    std::string data;  // as the ANSI query gives it: string types in UTF-8 with their terminator
};

struct RegEnumResult {
    RegStatus status = RegStatus::noMoreItems;
    std::string name;
};

class WineRegistry {
public:
    // system.reg is HKEY_LOCAL_MACHINE, user.reg HKEY_CURRENT_USER.
    WineRegistry(std::unique_ptr<RegistryKey> machine, std::unique_ptr<RegistryKey> user);
    // The prefix's system.reg and user.reg; a missing or unreadable file gives an empty hive.
    static WineRegistry fromPrefix(const std::filesystem::path& prefix);
    // $WINEPREFIX, else ~/.wine; with neither, an empty registry.
    static WineRegistry fromEnvironment();
    // The text of system.reg and user.reg, for tests.
    static WineRegistry fromText(std::string_view systemReg, std::string_view userReg);

    // RegOpenKeyEx: subKey is a path of names separated by backslashes, found without regard to
    // case ("" opens the key itself). Nothing when a key on the way is missing (fileNotFound).
    // Under HKEY_LOCAL_MACHINE, a "Software\..." key missing from the 64-bit view is looked for
    // in its 32-bit view (Software\Wow6432Node\...), where 32-bit installers write in a 64-bit prefix.
    std::optional<RegistryKeyHandle> openKey(RootKey root, std::string_view subKey) const;
    std::optional<RegistryKeyHandle> openKey(const RegistryKeyHandle& parent, std::string_view subKey) const;

    // RegQueryValueExA: the value called name ("" for the default value) into a buffer of
    // bufferSize bytes: fileNotFound when missing, moreData when it does not fit. String types come
    // as UTF-8 text with their terminator, other types as their raw bytes.
    RegQueryResult queryValue(const RegistryKeyHandle& key, std::string_view name, std::size_t bufferSize) const;

    // RegEnumKeyExA: the name of subkey number index in index order into a buffer of bufferSize
    // characters (moreData when the name and its terminator do not fit); noMoreItems past the last.
    RegEnumResult enumKey(const RegistryKeyHandle& key, std::size_t index, std::size_t bufferSize) const;

    // RegCloseKey: the handle no longer refers to any key.
    void closeKey(RegistryKeyHandle& key) const noexcept { key = RegistryKeyHandle(); }

private:
    std::unique_ptr<RegistryKey> machine_;
    std::unique_ptr<RegistryKey> user_;
};

}  // namespace winereg
