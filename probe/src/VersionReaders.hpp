// VersionReaders.hpp - how each known plug-in's version is read from HKEY_LOCAL_MACHINE.
#pragma once

#include "WineRegistry.hpp"

#include <cstddef>
#include <string>

namespace plugprobe {

// The version buffer holds 64 bytes: at most 63 characters and a terminator.
inline constexpr std::size_t versionBufferSize = 64;

// "SOFTWARE\blaxxun interactive\blaxxun Contact": its "FileVersion", else the greatest (bytewise)
// subkey name that begins with a digit, cut to 63 characters; "" when the key is missing.
std::string readBlaxxunContactVersion(const winereg::WineRegistry& registry);

// "SOFTWARE\CosmoSoftware\CosmoPlayer": "CurrentVersion", followed by a point and the
// "ChangeNumber" of the subkey named after it when that can be read; "" when the key is missing.
std::string readCosmoPlayerVersion(const winereg::WineRegistry& registry);

}  // namespace plugprobe
