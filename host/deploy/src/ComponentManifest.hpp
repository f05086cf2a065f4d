// ComponentManifest: the signed description of a packed component, read from its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qcl {

struct ManifestFile {
    std::string sha256;  // 64 lowercase hex digits
    std::string path;    // relative to the component directory, '/'-separated
};

struct ComponentManifest {
    std::string identifier;
    std::string session;
    std::string name;   // the application's name, as the packer was given it
    std::string entry;  // the Python module whose function the launcher runs
    std::vector<ManifestFile> files;
};

struct ManifestResult {
    std::optional<ComponentManifest> manifest;
    std::string error;  // set when manifest is empty
};

// Largest description accepted: a component of many thousand files stays far below it.
inline constexpr std::size_t kMaxManifestBytes = 8u << 20;

ManifestResult parseManifest(std::string_view bytes);

// A path a manifest may name: relative, no "." or ".." parts, no empty parts, no control bytes.
bool isSafeRelativePath(std::string_view path);

}  // namespace qcl
