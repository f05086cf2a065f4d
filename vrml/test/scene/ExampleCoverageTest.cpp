// The example worlds together use every VRML97 node type and every field type, so that their
// round trip (CorpusRoundTripTest) covers the whole writer and parser.
#include "../support/CapturingSystem.h"
#include "../support/TempWorld.h"
#include "../../src/scene/SceneWalk.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlProtoDefinition.h"
#include "vrml/VrmlScene.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

// Collects the node type names and the field type codes that the visited worlds exercise.
struct Coverage {
    std::set<std::string> nodeTypes;
    std::set<int> fieldTypes;

    void node(VrmlNode& n)
    {
        nodeTypes.insert(n.nodeType().getName());
        const auto& entries = n.nodeType().entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            const VrmlField* v = n.valueAt(static_cast<int>(i));
            // A field type counts only when a node's value differs from the type's default or
            // holds child nodes.
            if (v && e.defaultValue && !v->equals(*e.defaultValue)) fieldTypes.insert(e.type);
            if (v && v->hasChildren()) fieldTypes.insert(e.type);
        }
        // A Script's declared interface fields count by their type alone, whatever their values.
        if (VrmlNodeScript* s = n.toScript())
            for (const auto& e : s->scriptInterface()) fieldTypes.insert(e.type);
    }
    void tree(VrmlNode& root) { vrml::detail::forEachSceneNode(root, [&](VrmlNode& n) { node(n); }); }
    // Each PROTO's interface types count; its body is walked like a scene, and PROTOs declared
    // inside that body are reached through its own scope, recursively.
    void protos(const VrmlNamespace& scope)
    {
        for (const auto& type : scope.protoTypes()) {
            for (const auto& e : type->entries()) fieldTypes.insert(e.type);
            if (const VrmlProtoDefinition* def = type->protoDefinition()) {
                for (const auto& root : def->bodyRoots()) tree(*root);
                if (def->scope()) protos(*def->scope());
            }
        }
    }
};

TEST(ExampleWorlds, UseEveryNodeTypeAndFieldType)
{
    CapturingSystem quiet;
    Coverage seen;
    const std::string dir = sourceDir() + "/examples/worlds";
    // Only .wrl files are opened; each world's scene tree and PROTO scopes feed the same Coverage.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".wrl") continue;
        VrmlScene scene(e.path().string());
        scene.open();
        seen.tree(*scene.getRoot());
        seen.protos(*scene.scope());
    }
    for (const auto& type : VrmlNodeTypeRegistry::builtins().all())
        EXPECT_TRUE(seen.nodeTypes.count(type->getName())) << type->getName();
    // The registry size is pinned, so adding or removing a built-in node type fails here.
    EXPECT_EQ(VrmlNodeTypeRegistry::builtins().all().size(), 54u);
    // Codes 1 to 11 are the single-valued types; adding 128 gives the multiple-valued form of
    // each.
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        for (int multiple : {0, 128}) {
            if (multiple && (code == VrmlField::SFBOOL || code == VrmlField::SFIMAGE)) continue;  // no MFBool, MFImage
            EXPECT_TRUE(seen.fieldTypes.count(code + multiple)) << VrmlField::getTypeName(code + multiple);
        }
}

}  // namespace
