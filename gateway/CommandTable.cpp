// The command table: the rows of the lifecycle, the scene and the viewer in their published order.
#include "gateway/CommandTable.h"

#include "gateway/CommandTableAssembly.h"
#include "gateway/LifecycleCommandRows.h"
#include "scene/SceneCommandRows.h"
#include "state/TextCompare.h"
#include "viewer/ViewerCommandRows.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tarnview {

namespace {

// The order is part of the published interface: scripts and tests see it, and a change of rows
// must not move a command.
constexpr std::array<std::string_view, 40> commandOrder{
    "Initialize",         "Cleanup",           "GetAllFigures",       "GetOpenGLProperties",
    "Reload",             "AddNode",           "RemoveNode",          "CaptureFigure",
    "DrawNow",            "GetWatch",          "SetWatch",            "LMT3LoadScene",
    "LMT3ViewScene",      "LMT3RemoveScene",   "LMT3RemoveView",      "LMT3SceneByFilename",
    "LMT3SceneValid",     "LMT3SceneOpen",     "LMT3SceneClose",      "LMT3ListViews",
    "LMT3SceneFromView",  "LMT3SetField",      "LMT3GetField",        "LMT3NodeExists",
    "LMT3NodeType",       "LMT3ListScenes",    "LMT3ListNodeFields",  "ListSceneNodes",
    "SaveSceneRecord",    "GetCallbackFigure", "GetCurrentFigure",    "GetFigureProperty",
    "SetFigureProperty",  "GetSceneProperty",  "SetSceneProperty",    "GenerateFile",
    "SaveScene",          "EnumFigureProperties", "GetSceneSimpleChain", "GetRemoteCount",
};

constexpr std::array<Command, 40> commands =
    assembleInOrder(commandOrder, lifecycleCommandRows, viewerCommandRows, sceneCommandRows);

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
