// Registration of the sound nodes.
#include "Sound.h"

namespace vrml::detail {

void registerSoundNodes(VrmlNodeTypeRegistry& registry) {
    for (auto makeType : {&audioClipType, &soundType})
        registry.add(makeType());
}

}  // namespace vrml::detail
