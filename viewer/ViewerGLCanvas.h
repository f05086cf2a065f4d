// ViewerGLCanvas: the 3-D canvas of a figure — paint, size, pointer and key events.
#pragma once

#include "vrml/Camera.h"

// epoxy takes the place of the system GL headers, which wxGLCanvas would otherwise pull in first.
#include <epoxy/gl.h>
#include <wx/glcanvas.h>
// X11's headers, which wxGLCanvas brings, define None as a macro; it would clash with enumerators.
#undef None

#include <memory>

namespace tarnview {

class ViewerWX;

// A GL 3.3 core canvas. Canvases of the figures of one World draw with the same context, so the
// GL objects the renderer makes for that World serve every figure of it.
class ViewerGLCanvas : public wxGLCanvas {
public:
    // shared: the context of another figure of the same World, or null for a new one.
    ViewerGLCanvas(ViewerWX& figure, std::shared_ptr<wxGLContext> shared);

    const std::shared_ptr<wxGLContext>& context() const { return context_; }
    // False when the context could not be made current (no GL 3.3 core here, or not shown yet).
    bool makeCurrent();

    // The key commands of the canvas; true when the key was used.
    bool handleKeyDown(wxKeyEvent& event);
    bool handleKeyUp(wxKeyEvent& event);

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onMouse(wxMouseEvent& event);

    ViewerWX& figure_;
    std::shared_ptr<wxGLContext> context_;
    vrml::Vec3d orbitCentre_{0, 0, 0};
    bool undoPushed_ = false;
    bool panelCapture_ = false;
};

}  // namespace tarnview
