// Toolbar pictures: simple shapes, so that the frame needs no image files to start.
#include "viewer/ToolBitmaps.h"

#include <wx/dcmemory.h>

namespace tarnview {

// Draws the picture for icon on a white 16 x 16, 24-bit bitmap with a dark 2-pixel pen and no
// fill, so each case only adds its strokes; filled shapes such as Record, Start and Stop set their
// own brush first. An enumerator with no case returns a plain white square.
wxBitmap toolBitmap(ToolIcon icon) {
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(40, 40, 40), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    switch (icon) {
    case ToolIcon::Return: dc.DrawLine(12, 4, 4, 8); dc.DrawLine(4, 8, 12, 12); break;
    case ToolIcon::CreateViewpoint: dc.DrawRectangle(2, 5, 9, 7); dc.DrawLine(13, 2, 13, 8); dc.DrawLine(10, 5, 16, 5); break;
    case ToolIcon::StraightenUp: dc.DrawLine(8, 2, 8, 14); dc.DrawLine(4, 6, 8, 2); dc.DrawLine(12, 6, 8, 2); break;
    case ToolIcon::UndoMove: dc.DrawArc(12, 10, 4, 10, 8, 10); dc.DrawLine(4, 10, 2, 7); break;
    case ToolIcon::ZoomIn: dc.DrawCircle(7, 7, 5); dc.DrawLine(5, 7, 10, 7); dc.DrawLine(7, 5, 7, 10); dc.DrawLine(11, 11, 15, 15); break;
    case ToolIcon::ZoomOut: dc.DrawCircle(7, 7, 5); dc.DrawLine(5, 7, 10, 7); dc.DrawLine(11, 11, 15, 15); break;
    case ToolIcon::Record: dc.SetBrush(*wxRED_BRUSH); dc.DrawCircle(8, 8, 5); break;
    case ToolIcon::BlockParameters: dc.DrawRectangle(2, 3, 12, 10); dc.DrawLine(5, 6, 11, 6); dc.DrawLine(5, 10, 11, 10); break;
    case ToolIcon::Capture: dc.DrawRectangle(1, 4, 14, 10); dc.DrawCircle(8, 9, 3); break;
    case ToolIcon::Start: {
        // DrawPolygon takes a point count and an array, so the three corners of the play triangle
        // are named here.
        const wxPoint triangle[] = {{4, 2}, {13, 8}, {4, 14}};
        dc.SetBrush(*wxGREEN_BRUSH);
        dc.DrawPolygon(3, triangle);
        break;
    }
    case ToolIcon::Pause: dc.DrawRectangle(4, 3, 3, 10); dc.DrawRectangle(9, 3, 3, 10); break;
    case ToolIcon::Stop: dc.SetBrush(*wxBLACK_BRUSH); dc.DrawRectangle(3, 3, 10, 10); break;
    }
    // The bitmap is deselected from the memory DC before it is returned, because a bitmap still
    // selected into a DC should not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace tarnview
