// The viewer's rows of tarnview's command table: figures, their properties, capture and drawing.
#pragma once

#include "state/Command.h"
#include "viewer/FigureQueries.h"

#include <array>

namespace tarnview {

// A row without a handler is a command of the viewer this build does not offer yet: its
// arguments are still checked, then the call is refused as not available.
inline constexpr std::array<Command, 10> viewerCommandRows{{
    {"GetAllFigures", "", 1, &getAllFigures},
    {"GetOpenGLProperties", "", 1, nullptr},
    {"CaptureFigure", "d", 1, nullptr},
    {"LMT3ViewScene", "ddd", 1, nullptr},
    {"GetCallbackFigure", "", 1, &getCallbackFigure},
    {"GetCurrentFigure", "", 1, nullptr},
    {"GetFigureProperty", "ds", 1, nullptr},
    {"SetFigureProperty", "ds?", 0, nullptr},
    {"GenerateFile", "ss", 1, nullptr},
    {"EnumFigureProperties", "s", 1, nullptr},
}};

}  // namespace tarnview
