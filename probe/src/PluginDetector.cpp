#include "PluginDetector.hpp"

#include "RegistryTextValue.hpp"
#include "VersionReaders.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace plugprobe {

namespace {

using winereg::RootKey;
using winereg::WineRegistry;

using VersionReader = std::string (*)(const WineRegistry&);

struct BrowserRow {
    std::string_view registrationName;  // searched for as a substring of the file type's name
    std::string_view classId;           // required of the file type's CLSID when not empty
    std::string_view reportedName;
    VersionReader readVersion;          // nullptr: no version
};

// Searched in this order; the first matching row wins.
constexpr std::array<BrowserRow, 5> browserTable{{
    {"blaxxunCC3D.blaxxunCC3D", "", "blaxxun Contact", readBlaxxunContactVersion},
    {"VRML.World", "{4B6E3013-6E45-11D0-9309-0020AFE05CC8}", "blaxxun Contact", readBlaxxunContactVersion},
    {"SGI.CosmoPlayer", "", "CosmoPlayer", readCosmoPlayerVersion},
    {"Cortona.Client", "", "Cortona", nullptr},
    {"MSVRML2C.VRMLBrowserCtl", "", "Microsoft VRML Viewer", nullptr},
}};
constexpr BrowserRow endRow{"", "", "Unknown", nullptr};

// The file type's registration name is read into a buffer of this many bytes.
constexpr std::size_t registrationBufferSize = 256;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The default value of "<file type>\CLSID" under HKEY_CLASSES_ROOT equals the row's identifier.
bool classIdMatches(const WineRegistry& registry, const std::string& fileType, std::string_view classId) {
    const auto key = registry.openKey(RootKey::classesRoot, fileType + "\\CLSID");
    if (!key) return false;
    const auto value = readTextValue(registry, *key, "", registrationBufferSize);
    return value && equalIgnoringCase(*value, classId);
}

const BrowserRow& matchingRow(const WineRegistry& registry, const std::string& fileType) {
    for (const BrowserRow& row : browserTable) {
        if (fileType.find(row.registrationName) == std::string::npos) continue;
        if (!row.classId.empty() && !classIdMatches(registry, fileType, row.classId)) continue;
        return row;
    }
    return endRow;
}

}  // namespace

PluginReport detectPlugin(const WineRegistry& registry) {
    PluginReport report;
    const auto wrl = registry.openKey(RootKey::classesRoot, ".wrl");
    if (!wrl) return report;
    const auto fileType = readTextValue(registry, *wrl, "", registrationBufferSize);
    if (!fileType || fileType->empty()) return report;

    report.registered = true;
    const BrowserRow& row = matchingRow(registry, *fileType);
    report.name = row.reportedName;
    if (row.readVersion != nullptr) report.version = row.readVersion(registry);
    return report;
}

}  // namespace plugprobe
