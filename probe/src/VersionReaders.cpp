#include "VersionReaders.hpp"

#include "RegistryTextValue.hpp"

#include <algorithm>

namespace plugprobe {

namespace {

using winereg::RegStatus;
using winereg::RootKey;

// Subkey names are read into a buffer of 256 characters.
constexpr std::size_t subkeyNameBufferSize = 256;

bool startsWithDigit(const std::string& name) {
    return !name.empty() && name.front() >= '0' && name.front() <= '9';
}

}  // namespace

std::string readBlaxxunContactVersion(const winereg::WineRegistry& registry) {
    const auto key = registry.openKey(RootKey::localMachine, "SOFTWARE\\blaxxun interactive\\blaxxun Contact");
    if (!key) return {};
    if (auto fileVersion = readTextValue(registry, *key, "FileVersion", versionBufferSize)) return *fileVersion;

    std::string greatest;
    for (std::size_t index = 0;; ++index) {
        const auto entry = registry.enumKey(*key, index, subkeyNameBufferSize);
        if (entry.status == RegStatus::noMoreItems) break;
        // A name too long for the buffer is passed over; the ones after it still count.
        if (entry.status != RegStatus::success) continue;
        if (startsWithDigit(entry.name) && entry.name > greatest) greatest = entry.name;
    }
    greatest.resize(std::min(greatest.size(), versionBufferSize - 1));
    return greatest;
}

std::string readCosmoPlayerVersion(const winereg::WineRegistry& registry) {
    const auto key = registry.openKey(RootKey::localMachine, "SOFTWARE\\CosmoSoftware\\CosmoPlayer");
    if (!key) return {};
    const std::string current = readTextValue(registry, *key, "CurrentVersion", versionBufferSize).value_or("");
    // Without a current version there is no subkey to name (an empty name would reopen the key
    // itself and give a version that is only a point and a number).
    if (current.empty()) return current;

    const auto release = registry.openKey(*key, current);
    if (!release) return current;
    // The change number goes into what is left of the buffer after the version and its point.
    const auto change = readTextValue(registry, *release, "ChangeNumber", versionBufferSize - current.size() - 1);
    if (!change) return current;
    return current + "." + *change;
}

}  // namespace plugprobe
