// The command table: names, argument specifications, result limits and handlers, as data.
#include "gateway/CommandTable.h"

#include "gateway/FigureQueries.h"
#include "gateway/LifecycleCommands.h"
#include "state/TextCompare.h"
#include "gateway/UnavailableCommand.h"
#include "scene/FieldAccessCommands.h"
#include "scene/SceneEditCommands.h"
#include "scene/WatchCommands.h"
#include "scene/WorldPropertyCommands.h"
#include "scene/WorldRegistryCommands.h"

#include <array>
#include <cstddef>

namespace tarnview {

namespace {

// A subsystem points its rows at its own handlers (declared in its own header); a row still at
// commandNotAvailable names itself in a "VR:notimplemented" error after its arguments passed.
constexpr std::array<Command, 40> commands{{
    {"Initialize", "?", 0, &initialize},
    {"Cleanup", "", 0, &cleanup},
    {"GetAllFigures", "", 1, &getAllFigures},
    {"GetOpenGLProperties", "", 1, &commandNotAvailable},
    {"Reload", "d", 0, &reloadCommand},
    {"AddNode", "dssss", 0, &addNodeCommand},
    {"RemoveNode", "ds", 0, &removeNodeCommand},
    {"CaptureFigure", "d", 1, &commandNotAvailable},
    {"DrawNow", nullptr, 0, &drawNow},
    {"GetWatch", "dss", 1, &getWatch},
    {"SetWatch", "dssd", 0, &setWatch},
    {"LMT3LoadScene", "s", 1, &lmt3LoadScene},
    {"LMT3ViewScene", "ddd", 1, &commandNotAvailable},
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
    {"GetCallbackFigure", "", 1, &getCallbackFigure},
    {"GetCurrentFigure", "", 1, &commandNotAvailable},
    {"GetFigureProperty", "ds", 1, &commandNotAvailable},
    {"SetFigureProperty", "ds?", 0, &commandNotAvailable},
    {"GetSceneProperty", "ds", 1, &getSceneProperty},
    {"SetSceneProperty", "ds?", 0, &setSceneProperty},
    {"GenerateFile", "ss", 1, &commandNotAvailable},
    {"SaveScene", "ds", 0, &saveScene},
    {"EnumFigureProperties", "s", 1, &commandNotAvailable},
    {"GetSceneSimpleChain", "d", 1, &getSceneSimpleChain},
    {"GetRemoteCount", "d", 1, &getRemoteCount},
}};

constexpr bool namesAreUniqueIgnoringCase() {
    for (std::size_t i = 0; i < commands.size(); ++i)
        for (std::size_t j = i + 1; j < commands.size(); ++j)
            if (equalsIgnoringCase(commands[i].name, commands[j].name)) return false;
    return true;
}
static_assert(namesAreUniqueIgnoringCase(), "command names must differ also without regard to case");

}  // namespace

std::span<const Command> commandTable() noexcept { return commands; }

}  // namespace tarnview
