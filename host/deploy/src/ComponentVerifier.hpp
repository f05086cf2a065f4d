// ComponentVerifier: checks that a component folder holds exactly the files its packer signed.
#pragma once

#include "ComponentManifest.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace qcl {

struct ComponentKeys {
    std::string componentName;  // names <name>.manifest and <name>.sig
    std::string publicKeyHex;
    std::string sessionKey;
    std::string identifier;
};

// The component's signed description when the folder checks out; otherwise a message for the user.
ManifestResult verifyComponent(const std::filesystem::path& directory, const ComponentKeys& keys,
                               const std::vector<std::string>& searchPaths);

}  // namespace qcl
