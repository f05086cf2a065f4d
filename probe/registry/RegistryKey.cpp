/*
 * Lookups and inserts on a key's two maps, both ordered by RegistryNameLess, so names match
 * whatever their case. The find methods return null when a name is absent, and subkey() creates a
 * missing key in place.
 */
#include "RegistryKey.hpp"

namespace winereg {

const RegistryKey* RegistryKey::findSubkey(std::string_view name) const {
    const auto found = subkeys_.find(name);
    return found == subkeys_.end() ? nullptr : found->second.get();
}

const RegistryValue* RegistryKey::findValue(std::string_view name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
}

RegistryKey& RegistryKey::subkey(std::string_view name) {
    auto found = subkeys_.find(name);
    if (found == subkeys_.end()) {
        found = subkeys_.emplace(std::string(name), std::make_unique<RegistryKey>(std::string(name))).first;
    }
    return *found->second;
}

void RegistryKey::setValue(std::string_view name, RegistryValue value) {
    auto found = values_.find(name);
    if (found == values_.end()) {
        values_.emplace(std::string(name), std::move(value));
    } else {
        // The map key is never rewritten, so a replaced value keeps the spelling of its first
        // name.
        found->second = std::move(value);
    }
}

}  // namespace winereg
