// The viewer's rows of tarnview's command table: figures, their properties, capture and drawing.
#pragma once

#include "state/Command.h"
#include "viewer/FigureCommands.h"
#include "viewer/FigureQueries.h"

#include <array>

namespace tarnview {

// LMT3ViewScene is the gateway's row: after the figure is made it pumps events and runs a
// background pass, which only the gateway may start.
inline constexpr std::array<Command, 9> viewerCommandRows{{
    {"GetAllFigures", "", 1, &getAllFigures},
    {"GetOpenGLProperties", "", 1, &getOpenGLProperties},
    {"CaptureFigure", "d", 1, &captureFigure},
    {"GetCallbackFigure", "", 1, &getCallbackFigure},
    {"GetCurrentFigure", "", 1, &getCurrentFigure},
    {"GetFigureProperty", "ds", 1, &getFigurePropertyCommand},
    {"SetFigureProperty", "ds?", 0, &setFigurePropertyCommand},
    {"GenerateFile", "ss", 1, &generateFile},
    {"EnumFigureProperties", "s", 1, &enumFigurePropertiesCommand},
}};

}  // namespace tarnview
