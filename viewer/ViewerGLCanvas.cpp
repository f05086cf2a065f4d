// The 3-D canvas: its GL context, paint and size events, pointer routing and key commands.
#include "viewer/ViewerGLCanvas.h"

#include "viewer/ViewerWX.h"
#include "vrml/Matrix4x4.h"

#include <wx/dcclient.h>

namespace tarnview {

namespace {

// Built once by the lambda on the first call and shared by every canvas: platform defaults plus
// RGBA, double buffering and a 24-bit depth buffer. EndList closes the attribute list that
// wxGLCanvas reads.
const wxGLAttributes& canvasAttributes() {
    static const wxGLAttributes attributes = [] {
        wxGLAttributes a;
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        return a;
    }();
    return attributes;
}

// Asking wxWidgets 3.2 for a 3.3 core profile fails on Xvfb's GLX (its temporary context gets
// BadValue, and GDK ends the process on that X error), while the default context Mesa gives is
// 4.5 compatibility, which runs the renderer's 3.30 shaders and vertex arrays the same way.
std::shared_ptr<wxGLContext> newContext(wxGLCanvas& canvas) { return std::make_shared<wxGLContext>(&canvas); }

// Angle passed to the rotate and orbit calls for each arrow-key press; the sign picks the
// direction.
constexpr double angleStep = 0.05;

// Bit flags combined by modifiersOf. handleKeyDown switches on the exact sum, so a combination
// with no case, such as Ctrl+Shift, uses no key.
enum Modifiers { None = 0, Ctrl = 1, Alt = 2, Shift = 4 };

// Meta is folded into Alt, so both keys reach the same bindings.
int modifiersOf(const wxKeyEvent& e) {
    return (e.ControlDown() ? Ctrl : 0) | (e.AltDown() || e.MetaDown() ? Alt : 0) | (e.ShiftDown() ? Shift : 0);
}

bool isArrow(int key) { return key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN; }

}  // namespace

// With a shared context the canvas reuses it; otherwise it makes its own. newContext runs in the
// initialiser after the wxGLCanvas base exists, which it needs.
ViewerGLCanvas::ViewerGLCanvas(ViewerWX& figure, std::shared_ptr<wxGLContext> shared)
    : wxGLCanvas(&figure, canvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE,
                 "GLCanvas"),
      figure_(figure),
      context_(shared != nullptr ? std::move(shared) : newContext(*this)) {
    Bind(wxEVT_PAINT, &ViewerGLCanvas::onPaint, this);
    Bind(wxEVT_SIZE, &ViewerGLCanvas::onSize, this);
    // The empty handler stops the default background erase; onPaint redraws the whole client area
    // with GL.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // Only left-button, motion and leave events reach onMouse; other buttons are not bound here.
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
        Bind(type, &ViewerGLCanvas::onMouse, this);
    // A key release the canvas does not use is skipped, so it travels on to the frame's handlers.
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        if (!handleKeyUp(e)) e.Skip();
    });
}

bool ViewerGLCanvas::makeCurrent() {
    // The order of the checks matters: SetCurrent is tried only on a valid context and a window
    // that is on screen, and false tells callers to skip their GL work.
    return context_->IsOK() && IsShownOnScreen() && context_->SetCurrent(*this);
}

void ViewerGLCanvas::onPaint(wxPaintEvent&) {
    // A wxPaintDC must exist during a paint handler even though GL does the drawing; it validates
    // the damaged region.
    const wxPaintDC dc(this);
    figure_.render();
}

void ViewerGLCanvas::onSize(wxSizeEvent& event) {
    // Skipping lets the default size handling run as well.
    event.Skip();
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    figure_.markRedraw();
    figure_.resize(w, h);
    figure_.placePanel(w, h);
    Refresh(false);
}

void ViewerGLCanvas::onMouse(wxMouseEvent& event) {
    const int x = event.GetX(), y = event.GetY();
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // True in the bottom barHeight pixels of the canvas: with h = 400 and a bar height of 30, y
    // values 371 to 399 are in the band.
    const bool inBand = y > h - figure_.barHeight();
    const auto type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP) {
        const bool press = type == wxEVT_LEFT_DOWN;
        if (press) {
            SetFocus();
            // The mouse is captured on press so that the release still arrives here if the pointer
            // leaves the canvas.
            CaptureMouse();
        } else if (HasCapture()) {
            ReleaseMouse();
        }
        // The panel and the band below it take their own presses; the rest go to the navigation.
        if (press && (inBand || figure_.panelHit(x, y))) panelCapture_ = true;
        if (panelCapture_) {
            figure_.panelPointer(press ? ViewerWX::PanelPointer::Press : ViewerWX::PanelPointer::Release, x, y);
            if (!press) panelCapture_ = false;
            return;
        }
        figure_.input({press ? ViewerOpenGL::Press : ViewerOpenGL::Release, 1, x, y});
        return;
    }
    // Motion and leave events are ignored unless this figure is the current viewer.
    if (!figure_.isCurrentViewer()) return;
    const bool drag = event.Dragging() && event.LeftIsDown();
    if (type == wxEVT_LEAVE_WINDOW) {
        // Leaving while the panel holds the gesture sends Release, so the panel is not left
        // pressed; otherwise Leave lets it clear its hover state.
        figure_.panelPointer(panelCapture_ ? ViewerWX::PanelPointer::Release : ViewerWX::PanelPointer::Leave, x, y);
        panelCapture_ = false;
        if (HasCapture()) ReleaseMouse();
        return;
    }
    if (panelCapture_ && drag) {
        // A drag that began on the panel resends Press at the new position and does not reach the
        // navigation.
        figure_.panelPointer(ViewerWX::PanelPointer::Press, x, y);
        return;
    }
    // Hover goes to the panel only when no button is dragging; the navigation then gets Motion or
    // Drag either way.
    if (!drag) figure_.panelPointer(ViewerWX::PanelPointer::Hover, x, y);
    figure_.input({drag ? ViewerOpenGL::Drag : ViewerOpenGL::Motion, 1, x, y});
}

bool ViewerGLCanvas::handleKeyDown(wxKeyEvent& event) {
    ViewerWX& f = figure_;
    const int key = event.GetKeyCode();
    const int mods = modifiersOf(event);
    // Pressing Ctrl fixes the orbit centre at the scene point under the middle of the canvas; an
    // 800 x 600 canvas casts the beam at (400, 300). If the context cannot be made current, the
    // previous centre stays.
    if (key == WXK_CONTROL) {
        int w = 0, h = 0;
        GetClientSize(&w, &h);
        if (makeCurrent()) orbitCentre_ = f.projectBeam(w / 2, h / 2);
        return true;
    }
    const double s = f.getRecommendedMovementStep();
    // One undo snapshot per arrow hold: the camera is pushed at the first arrow press under a
    // moving combination, and handleKeyUp clears undoPushed_ on release. Repeats while the key is
    // held push nothing more, and Shift+arrow presses push none.
    if (isArrow(key) && (mods == None || mods == Ctrl || mods == Alt || mods == (Shift | Alt)) && !undoPushed_) {
        f.pushCameraState();
        undoPushed_ = true;
    }
    // Orbits the absolute camera around orbitCentre_: about its up vector for left and right, and
    // about its right vector for up and down.
    const auto orbit = [&](bool aboutUp, double angle) {
        vrml::Camera camera = f.getCameraAbsolute();
        const vrml::Vec3d axis = aboutUp ? camera.up : camera.right();
        camera.orbit(orbitCentre_, axis, angle);
        f.setCameraAbsolute(camera);
    };
    bool used = true;
    switch (mods) {
    case None:
        switch (key) {
        case WXK_LEFT: f.rotateH(angleStep); break;
        case WXK_RIGHT: f.rotateH(-angleStep); break;
        case WXK_UP: f.rotateV(angleStep); break;
        case WXK_DOWN: f.rotateV(-angleStep); break;
        case WXK_PAGEUP: f.gotoPrevViewpoint(); break;
        case WXK_PAGEDOWN: f.gotoNextViewpoint(); break;
        case WXK_HOME: f.resetUserNavigation(); break;
        // The qualified call runs Viewer's gotoViewpoint and not any ViewerWX version.
        case WXK_ESCAPE: f.Viewer::gotoViewpoint(0); break;
        case WXK_BACK: f.undoMove(); break;
        case '+': case WXK_ADD: case WXK_NUMPAD_ADD: f.zoomIn(); break;
        case '-': case WXK_SUBTRACT: case WXK_NUMPAD_SUBTRACT: f.zoomOut(); break;
        case WXK_F5: f.toggleSwitch(kWireframe); break;
        case WXK_F6: f.toggleSwitch(kHeadlight); break;
        case WXK_F7: f.toggleSwitch(kNavZones); break;
        case WXK_F8: f.toggleSwitch(kAntialiasing); break;
        case WXK_F9: f.straightenUpLevel(); break;
        case WXK_F10: f.setCameraBound(!f.cameraBound()); break;
        default: used = false;
        }
        break;
    case Ctrl:
        switch (key) {
        case 'F': f.toggleSwitch(kFullscreen); break;
        case WXK_LEFT: orbit(true, -angleStep); break;
        case WXK_RIGHT: orbit(true, angleStep); break;
        case WXK_UP: orbit(false, -angleStep); break;
        case WXK_DOWN: orbit(false, angleStep); break;
        default: used = false;
        }
        break;
    case Alt:
        switch (key) {
        case WXK_LEFT: f.slideH(-s); break;
        case WXK_RIGHT: f.slideH(s); break;
        case WXK_UP: f.slideV(s); break;
        case WXK_DOWN: f.slideV(-s); break;
        default: used = false;
        }
        break;
    case Shift:
        switch (key) {
        case 'E': f.setNavigationMode(2); break;
        case 'F': f.setNavigationMode(3); break;
        case 'W': f.setNavigationMode(1); break;
        case '+': f.zoomIn(); break;
        case WXK_LEFT: f.rotateH(angleStep); break;
        case WXK_RIGHT: f.rotateH(-angleStep); break;
        case WXK_UP: f.step(s); break;
        case WXK_DOWN: f.step(-s); break;
        default: used = false;
        }
        break;
    case Shift | Alt:
        switch (key) {
        case WXK_LEFT: f.rotateS(-angleStep); break;
        case WXK_RIGHT: f.rotateS(angleStep); break;
        default: used = false;
        }
        break;
    default: used = false;
    }
    // A redraw is requested only for a used key; the return value tells onKey whether to stop.
    if (used) f.requestRedraw();
    return used;
}

bool ViewerGLCanvas::handleKeyUp(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Ctrl and arrow releases are consumed here; any other release returns false.
    if (key == WXK_CONTROL) return true;
    if (isArrow(key)) {
        undoPushed_ = false;
        return true;
    }
    return false;
}

}  // namespace tarnview
