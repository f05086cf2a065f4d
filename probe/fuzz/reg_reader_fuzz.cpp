// Fuzz target of the Wine registry file reader: any bytes as system.reg and user.reg, then every key
// walked through the registry operations, as the plug-in detector would walk them.
#include "WineRegistry.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using winereg::RegistryKeyHandle;
using winereg::RegStatus;
using winereg::WineRegistry;

// Enumerates, opens and queries every key below key; bounded by the parsed input.
void walk(const WineRegistry& registry, const RegistryKeyHandle& key, int depth) {
    for (const auto* layer : key.layers()) {
        for (const auto& [name, value] : layer->values()) {
            for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{64}, std::size_t{1} << 20}) {
                const auto result = registry.queryValue(key, name, size);
                if (result.status == RegStatus::success && result.data.size() > size) __builtin_trap();
            }
        }
    }
    if (depth > 16) return;
    for (std::size_t index = 0;; ++index) {
        const auto entry = registry.enumKey(key, index, 256);
        if (entry.status == RegStatus::noMoreItems) break;
        if (entry.status != RegStatus::success) continue;
        if (const auto subkey = registry.openKey(key, entry.name)) walk(registry, *subkey, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const WineRegistry registry = WineRegistry::fromText(text, text);
    for (auto root : {winereg::RootKey::localMachine, winereg::RootKey::currentUser, winereg::RootKey::classesRoot}) {
        if (const auto key = registry.openKey(root, "")) walk(registry, *key, 0);
    }
    if (const auto key = registry.openKey(winereg::RootKey::localMachine, "SOFTWARE\\blaxxun interactive")) {
        registry.queryValue(*key, "FileVersion", 64);
    }
    return 0;
}
