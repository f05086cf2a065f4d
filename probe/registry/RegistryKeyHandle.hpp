// RegistryKeyHandle.hpp - an open registry key: the one or two hive keys that make it up, user's before machine's.
#pragma once

#include "RegistryKey.hpp"

#include <vector>

namespace winereg {

// A key of HKEY_CLASSES_ROOT is the merged view of HKCU\Software\Classes and HKLM\Software\Classes:
// values and subkeys of the user's key come first. Other keys have one layer. A handle refers into
// the registry that opened it and must not outlive it; closing a key is letting its handle go.
class RegistryKeyHandle {
public:
    RegistryKeyHandle() = default;
    explicit RegistryKeyHandle(std::vector<const RegistryKey*> layers) : layers_(std::move(layers)) {}

    const std::vector<const RegistryKey*>& layers() const noexcept { return layers_; }
    bool isOpen() const noexcept { return !layers_.empty(); }

private:
    std::vector<const RegistryKey*> layers_;
};

}  // namespace winereg
