// Every component's registration function, called once to fill the built-in node type registry.
#pragma once

// A forward declaration is enough here because the registry is only passed by reference.
class VrmlNodeTypeRegistry;

namespace vrml::detail {

void registerGroupingNodes(VrmlNodeTypeRegistry& registry);
void registerShapeNodes(VrmlNodeTypeRegistry& registry);
void registerSoundNodes(VrmlNodeTypeRegistry& registry);
// registerEnvironmentNodes adds the Background, Fog, NavigationInfo and Viewpoint types to the
// registry. Each of the other functions takes the same registry and is meant to be called once
// while it is being filled.
void registerEnvironmentNodes(VrmlNodeTypeRegistry& registry);
void registerGeometryNodes(VrmlNodeTypeRegistry& registry);
void registerPropertiesNodes(VrmlNodeTypeRegistry& registry);
void registerInterpolationNodes(VrmlNodeTypeRegistry& registry);
void registerSensorsNodes(VrmlNodeTypeRegistry& registry);
void registerLightingNodes(VrmlNodeTypeRegistry& registry);
void registerTexturingNodes(VrmlNodeTypeRegistry& registry);
void registerScriptingNodes(VrmlNodeTypeRegistry& registry);
void registerInfoNodes(VrmlNodeTypeRegistry& registry);

}  // namespace vrml::detail
