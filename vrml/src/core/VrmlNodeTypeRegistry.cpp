// The registry of the standard's node types, filled once from every component's list.
#include "vrml/VrmlNodeType.h"

#include "../nodes/Components.h"

namespace {

VrmlNodeTypeRegistry makeBuiltins() {
    VrmlNodeTypeRegistry registry;
    vrml::detail::registerGroupingNodes(registry);
    vrml::detail::registerShapeNodes(registry);
    vrml::detail::registerGeometryNodes(registry);
    vrml::detail::registerPropertiesNodes(registry);
    vrml::detail::registerTexturingNodes(registry);
    vrml::detail::registerLightingNodes(registry);
    vrml::detail::registerEnvironmentNodes(registry);
    vrml::detail::registerSensorsNodes(registry);
    vrml::detail::registerInterpolationNodes(registry);
    vrml::detail::registerSoundNodes(registry);
    vrml::detail::registerScriptingNodes(registry);
    vrml::detail::registerInfoNodes(registry);
    for (const VrmlNodeTypePtr& type : registry.all()) type->markBuiltin();
    return registry;
}

}  // namespace

const VrmlNodeTypeRegistry& VrmlNodeTypeRegistry::builtins() {
    // Built once and never changed afterwards: the standard's types are constants of the library.
    // Never destroyed: nodes refer to built-in types without keeping them alive, and some nodes
    // (those of a module's worlds) go only at exit, after function-local statics.
    static const VrmlNodeTypeRegistry* const registry = new VrmlNodeTypeRegistry(makeBuiltins());
    return *registry;
}

const VrmlNodeTypePtr* VrmlNodeTypeRegistry::find(std::string_view name) const {
    for (const VrmlNodeTypePtr& t : types_)
        if (t->getName() == name) return &t;
    return nullptr;
}

void VrmlNodeTypeRegistry::add(VrmlNodeTypePtr type) {
    if (type && !find(type->getName())) types_.push_back(std::move(type));
}
