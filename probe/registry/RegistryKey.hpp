// RegistryKey.hpp - one key of a parsed registry hive: its values and its subkeys, both found without regard to case.
#pragma once

#include "RegistryName.hpp"
#include "RegistryValue.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace winereg {

class RegistryKey {
public:
    using Subkeys = std::map<std::string, std::unique_ptr<RegistryKey>, RegistryNameLess>;
    using Values = std::map<std::string, RegistryValue, RegistryNameLess>;

    explicit RegistryKey(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const noexcept { return name_; }
    // In Wine's index order: by upper-cased name.
    const Subkeys& subkeys() const noexcept { return subkeys_; }
    const Values& values() const noexcept { return values_; }

    const RegistryKey* findSubkey(std::string_view name) const;
    // The value named name; "" is the default value ("@").
    const RegistryValue* findValue(std::string_view name) const;

    // The subkey called name, made when missing (keeping the spelling of its first mention).
    RegistryKey& subkey(std::string_view name);
    // Sets (or replaces) a value.
    void setValue(std::string_view name, RegistryValue value);

private:
    std::string name_;
    Subkeys subkeys_;
    Values values_;
};

}  // namespace winereg
