// The scene's rows of tarnview's command table: worlds, nodes and fields, editing, watches, properties.
#pragma once

#include "scene/FieldAccessCommands.h"
#include "scene/SceneEditCommands.h"
#include "scene/WatchCommands.h"
#include "scene/WorldPropertyCommands.h"
#include "scene/WorldRegistryCommands.h"
#include "state/Command.h"

#include <array>

namespace tarnview {

// Each row gives a host command name, a signature string, a 0 or 1 and the function that runs it;
// among the field commands, those that store a result in plhs[0], such as LMT3GetField and
// ListSceneNodes, have 1, and LMT3SetField, which stores none, has 0. The array's size must be
// raised with each added row, since it cannot take more initializers than 27.
inline constexpr std::array<Command, 27> sceneCommandRows{{
    {"Reload", "d", 0, &reloadCommand},
    {"AddNode", "dssss", 0, &addNodeCommand},
    {"RemoveNode", "ds", 0, &removeNodeCommand},
    {"GetWatch", "dss", 1, &getWatch},
    {"SetWatch", "dssd", 0, &setWatch},
    {"LMT3LoadScene", "s", 1, &lmt3LoadScene},
    {"LMT3RemoveScene", "d", 0, &lmt3RemoveScene},
    {"LMT3RemoveView", "d", 0, &lmt3RemoveView},
    {"LMT3SceneByFilename", "s", 1, &lmt3SceneByFilename},
    {"LMT3SceneValid", "d", 1, &lmt3SceneValid},
    {"LMT3SceneOpen", "d", 0, &lmt3SceneOpen},
    {"LMT3SceneClose", "d", 0, &lmt3SceneClose},
    {"LMT3ListViews", "d", 1, &lmt3ListViews},
    {"LMT3SceneFromView", "d", 1, &lmt3SceneFromView},
    {"LMT3SetField", "dSS}", 0, &lmt3SetField},
    {"LMT3GetField", "dSS", 1, &lmt3GetField},
    {"LMT3NodeExists", "ds", 1, &lmt3NodeExists},
    {"LMT3NodeType", "ds", 1, &lmt3NodeType},
    {"LMT3ListScenes", "", 1, &lmt3ListScenes},
    {"LMT3ListNodeFields", "ds", 1, &lmt3ListNodeFields},
    {"ListSceneNodes", "d", 1, &listSceneNodes},
    {"SaveSceneRecord", "d", 0, &saveSceneRecord},
    {"GetSceneProperty", "ds", 1, &getSceneProperty},
    {"SetSceneProperty", "ds?", 0, &setSceneProperty},
    {"SaveScene", "ds", 0, &saveScene},
    {"GetSceneSimpleChain", "d", 1, &getSceneSimpleChain},
    {"GetRemoteCount", "d", 1, &getRemoteCount},
}};

}  // namespace tarnview
