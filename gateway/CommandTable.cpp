// The command table: names, argument specifications, result limits and handlers, as data.
#include "gateway/CommandTable.h"

#include "gateway/FigureQueries.h"
#include "gateway/LifecycleCommands.h"
#include "gateway/TextCompare.h"
#include "gateway/UnavailableCommand.h"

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
    {"Reload", "d", 0, &commandNotAvailable},
    {"AddNode", "dssss", 0, &commandNotAvailable},
    {"RemoveNode", "ds", 0, &commandNotAvailable},
    {"CaptureFigure", "d", 1, &commandNotAvailable},
    {"DrawNow", nullptr, 0, &drawNow},
    {"GetWatch", "dss", 1, &commandNotAvailable},
    {"SetWatch", "dssd", 0, &commandNotAvailable},
    {"LMT3LoadScene", "s", 1, &commandNotAvailable},
    {"LMT3ViewScene", "ddd", 1, &commandNotAvailable},
    {"LMT3RemoveScene", "d", 0, &commandNotAvailable},
    {"LMT3RemoveView", "d", 0, &commandNotAvailable},
    {"LMT3SceneByFilename", "s", 1, &commandNotAvailable},
    {"LMT3SceneValid", "d", 1, &commandNotAvailable},
    {"LMT3SceneOpen", "d", 0, &commandNotAvailable},
    {"LMT3SceneClose", "d", 0, &commandNotAvailable},
    {"LMT3ListViews", "d", 1, &commandNotAvailable},
    {"LMT3SceneFromView", "d", 1, &commandNotAvailable},
    {"LMT3SetField", "dSS}", 0, &commandNotAvailable},
    {"LMT3GetField", "dSS", 1, &commandNotAvailable},
    {"LMT3NodeExists", "ds", 1, &commandNotAvailable},
    {"LMT3NodeType", "ds", 1, &commandNotAvailable},
    {"LMT3ListScenes", "", 1, &commandNotAvailable},
    {"LMT3ListNodeFields", "ds", 1, &commandNotAvailable},
    {"ListSceneNodes", "d", 1, &commandNotAvailable},
    {"SaveSceneRecord", "d", 0, &commandNotAvailable},
    {"GetCallbackFigure", "", 1, &getCallbackFigure},
    {"GetCurrentFigure", "", 1, &commandNotAvailable},
    {"GetFigureProperty", "ds", 1, &commandNotAvailable},
    {"SetFigureProperty", "ds?", 0, &commandNotAvailable},
    {"GetSceneProperty", "ds", 1, &commandNotAvailable},
    {"SetSceneProperty", "ds?", 0, &commandNotAvailable},
    {"GenerateFile", "ss", 1, &commandNotAvailable},
    {"SaveScene", "ds", 0, &commandNotAvailable},
    {"EnumFigureProperties", "s", 1, &commandNotAvailable},
    {"GetSceneSimpleChain", "d", 1, &commandNotAvailable},
    {"GetRemoteCount", "d", 1, &commandNotAvailable},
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
