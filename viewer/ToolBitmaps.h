// The 16 x 16 toolbar pictures of the viewer frame, drawn at run time.
#pragma once

#include <wx/bitmap.h>

namespace tarnview {

enum class ToolIcon { Return, CreateViewpoint, StraightenUp, UndoMove, ZoomIn, ZoomOut, Record, BlockParameters,
                      Capture, Start, Pause, Stop };

wxBitmap toolBitmap(ToolIcon icon);

}  // namespace tarnview
