// The figure frame: construction, switches, geometry, closing and the render routine.
#include "viewer/ViewerWX.h"

#include "state/ModuleState.h"
#include "state/World.h"
#include "viewer/FigureCallbacks.h"
#include "viewer/ViewerGLCanvas.h"
#include "viewer/ViewerIds.h"
#include "vrml/System.h"
#include "vrml/VrmlScene.h"

#include <epoxy/gl.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

namespace tarnview {

namespace {

// Compact frames use the default style without the resize border and the minimise and maximise
// boxes.
constexpr long compactStyle = wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);

// Returns the GL context of the first other ViewerWX showing the same scene, so figures share GL
// objects. It returns null when no other figure shows the scene.
std::shared_ptr<wxGLContext> contextOfAnotherFigure(VrmlScene& scene, const Viewer* self) {
    for (Viewer* other : scene.viewers())
        if (other != self)
            if (auto* figure = dynamic_cast<ViewerWX*>(other)) return figure->canvas().context();
    return nullptr;
}

}  // namespace

// The toolbar goes above the canvas and the status bar below it, and Compact frames have neither.
// The menus, commands and accelerators follow.
ViewerWX::ViewerWX(World& world, int x, int y, int width, int height, ViewerKind kind, const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(x, y), wxSize(width, height),
              kind == ViewerKind::Compact ? compactStyle : wxDEFAULT_FRAME_STYLE),
      ViewerOpenGL(nullptr),
      world_(world),
      kind_(kind) {
    settings = FigureSettings{};
    // The cursor table is indexed by setCursor's index.
    cursors_ = {wxCursor(), wxCursor(wxCURSOR_QUESTION_ARROW), wxCursor(wxCURSOR_BULLSEYE),
                wxCursor(wxCURSOR_SIZENS), wxCursor(wxCURSOR_CROSS), wxCursor(wxCURSOR_HAND)};
    sizer_ = new wxBoxSizer(wxVERTICAL);
    if (kind_ != ViewerKind::Compact) {
        buildToolbar();
        sizer_->Add(toolbar_, 0, wxEXPAND);
    }
    canvas_ = new ViewerGLCanvas(*this, contextOfAnotherFigure(world.scene(), this));
    sizer_->Add(canvas_, 1, wxEXPAND);
    if (kind_ != ViewerKind::Compact) {
        buildStatusBar();
        sizer_->Add(statusBar_, 0, wxEXPAND);
    }
    SetSizer(sizer_);
    buildMenus();
    bindCommands();
    accelerators_ = {wxAcceleratorEntry(wxACCEL_CTRL, 'T', ids::simulationStart),
                     wxAcceleratorEntry(wxACCEL_CTRL, 'R', ids::toggleRecording),
                     wxAcceleratorEntry(wxACCEL_CTRL, 'I', ids::captureFrame)};
    installAccelerators();

    panelMode_ = PanelMode::None;   // so that the first setPanelMode acts
    // Compact frames get no panel, and the others get the 30-pixel Halfbar.
    setPanelMode(kind_ == ViewerKind::Compact ? PanelMode::None : PanelMode::Halfbar);
    setSwitch(kAntialiasing, false);
    setSwitch(kLighting, true);
    setSwitch(kTextures, true);
    // A limit of 0 maps to the first texture-size menu item.
    setMaxTextureSize(0);
    setSwitch(kTransparency, true);
    setSwitch(kWireframe, false);
    setSwitch(kNavZones, false);
    setSwitch(kStatusbar, true);
    setSwitch(kToolbar, true);
    // Index 2 is the neutral speed factor 1.
    setNavigationSpeed(2);
    setSimulationStatus(SimulationStatus::Disabled);
    setCameraBound(true);

    // The band's height is added, so the scene area keeps the requested height.
    SetSize(width, height + barHeight_);
    world.scene().setPrimaryViewer(this);
    // loadPanel reads the canvas's client size, and placeCanvas reads screen positions. For that
    // reason placeCanvas comes only after Show.
    attachScene();
    loadPanel();
    lightPanelButtons();
    Layout();
    Show();
    placeCanvas({x, y, width, height});
}

ViewerWX::~ViewerWX() {
    // runDeleteHook guards itself, so the callbacks run only once even if destroyFigure already
    // ran them.
    runDeleteHook();
    // The renderer releases its GL objects when the viewer part goes: its context must be current.
    canvas_->makeCurrent();
}

void ViewerWX::runDeleteHook() {
    if (deleteHookRan_) return;
    deleteHookRan_ = true;
    // An unfinished 2-D recording gets its stop callback before DeleteFcn runs.
    if (recordingInProgress_) {
        recordingInProgress_ = false;
        runCallback("Record2DStopFcn");
    }
    runCallback("DeleteFcn");
    ModuleState& state = ModuleState::instance();
    // Removes the figure from the registry only if it is registered there.
    if (const auto identifier = state.figures.identifierOf(this)) state.figures.remove(identifier);
}

void ViewerWX::destroyFigure() {
    runDeleteHook();
    // The window outlives the figure until wxWidgets frees it, and the World may go first: from here
    // on the window neither draws nor reaches its World.
    canvas_->makeCurrent();
    ViewerOpenGL::setScene(nullptr);
    // wxWidgets frees the window once the event being handled is over, so a callback may close its
    // own figure.
    Destroy();
}

void ViewerWX::onClose(wxCloseEvent& event) {
    // A Compact figure vetoes a close while its simulation is running or paused. Closes that
    // cannot be vetoed still go through.
    const bool simulating = simulation_ == SimulationStatus::Paused || simulation_ == SimulationStatus::Running;
    if (event.CanVeto() && kind_ == ViewerKind::Compact && simulating) {
        event.Veto();
        return;
    }
    destroyFigure();
}

void ViewerWX::runCallback(const char* propertyName) { runFigureCallback(*this, propertyName); }

// --- repaint and render -------------------------------------------------------------------------

void ViewerWX::requestRepaint() { requestRedraw(); }

void ViewerWX::requestRedraw() {
    ViewerOpenGL::requestRedraw();
    // The null check covers calls made before the canvas exists. Refresh(false) skips erasing the
    // background.
    if (canvas_ != nullptr) canvas_->Refresh(false);
}

void ViewerWX::tick() {
    if (deleteHookRan_) return;
    // The library's clock, not the World's time: held buttons repeat even while the World stands still.
    const double now = theSystem->time();
    // Ticks at most every 0.025 s. A negative lastTick_ means no tick has happened yet.
    if (lastTick_ >= 0 && now - lastTick_ < 0.025) return;
    tickPanel();
    // The time is read again after tickPanel, so the interval counts from the end of the panel's
    // work.
    lastTick_ = theSystem->time();
}

void ViewerWX::render() {
    // rendering_ stops a render from re-entering while one is in progress. If makeCurrent fails,
    // nothing is drawn.
    if (rendering_ || deleteHookRan_) return;
    rendering_ = true;
    if (canvas_->makeCurrent()) {
        if (cameraChanged()) statusCamera();
        redraw();
        // Runs after redraw, so the recording callbacks see the frame just drawn.
        runRecordingSteps();
    }
    rendering_ = false;
}

void ViewerWX::windowSize(int& width, int& height) const { canvas_->GetClientSize(&width, &height); }

void ViewerWX::setCursor(int index) {
    Viewer::setCursor(index);
    // Index 0, an out-of-range index and an unusable cursor all fall back to wxNullCursor.
    const bool known = index > 0 && index < static_cast<int>(cursors_.size()) && cursors_[index].IsOk();
    canvas_->SetCursor(known ? cursors_[index] : wxNullCursor);
}

void ViewerWX::swapBuffers() { canvas_->SwapBuffers(); }

// Reads the scene area above the band into buffer. If size is too small, it sets size to the bytes
// needed and returns false so the caller can retry. For example, 640×480 RGB needs 921600 bytes.
bool ViewerWX::readFramePixels(std::uint8_t* buffer, std::size_t& size, bool alpha) {
    if (!canvas_->makeCurrent()) return false;
    const auto [w, h] = frameSize();
    const std::size_t needed = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * (alpha ? 4u : 3u);
    if (size < needed) {
        size = needed;
        return false;
    }
    size = needed;
    if (needed == 0) return true;
    // Alignment 1 and zero row length and skips give tightly packed rows that match the computed
    // size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // Starts at row barHeight_ because the band takes up the bottom rows in GL's coordinates.
    glReadPixels(0, barHeight_, w, h, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, buffer);
    return glGetError() == GL_NO_ERROR;
}

std::array<int, 2> ViewerWX::frameSize() const {
    int w = 0, h = 0;
    canvas_->GetClientSize(&w, &h);
    return {std::max(w, 0), std::max(h - barHeight_, 0)};
}

// --- switches -----------------------------------------------------------------------------------

bool ViewerWX::getSwitch(int index) const {
    // Indices below kNavZones belong to the renderer. The frame keeps the next four in
    // frameSwitches_: nav zones [0], status bar [1], toolbar [2] and fullscreen [3]. Any other
    // index reads false.
    if (index >= 0 && index < kNavZones) return switchOn(static_cast<Switch>(index));
    if (index >= kNavZones && index < kSwitchCount) return frameSwitches_[static_cast<std::size_t>(index - kNavZones)];
    return false;
}

void ViewerWX::setSwitch(int index, bool on) {
    if (index < 0 || index >= kSwitchCount) return;
    if (index < kNavZones) {
        ViewerOpenGL::setSwitch(static_cast<Switch>(index), on);
        if (index == kAntialiasing) world_.requestRedraw();
        checkMenu(ids::switchFirst + index, on);
        lightPanelButtons();
    } else if (index == kNavZones) {
        frameSwitches_[0] = on;
        checkMenu(ids::switchFirst + index, on);
    } else if (index == kStatusbar) {
        if (statusBar_ != nullptr) showBar(statusBar_, index, on);
    } else if (index == kToolbar) {
        if (toolbar_ != nullptr) showBar(toolbar_, index, on);
    } else {
        // The only index left in range here is fullscreen.
        setFullscreen(on);
    }
    redrawFlag_ = true;
    requestRedraw();
}

void ViewerWX::showBar(wxWindow* bar, int switchIndex, bool on) {
    // Keeps the scene area's screen rectangle while the bar changes. The size lock is lifted for
    // the relayout and put back afterwards.
    const std::array<int, 4> keep = IsShown() ? position() : std::array<int, 4>{};
    frameSwitches_[static_cast<std::size_t>(switchIndex - kNavZones)] = on;
    checkMenu(ids::switchFirst + switchIndex, on);
    const bool wasFixed = fixedSize_;
    unlockSize();
    // While fullscreen is on, the bar stays hidden whatever its switch says.
    sizer_->Show(bar, on && !frameSwitches_[3]);
    if (IsShown()) placeCanvas(keep);
    if (wasFixed) lockSize();
    if (switchIndex == kStatusbar && on) updateStatus();
}

void ViewerWX::setFullscreen(bool on) {
    // Fullscreen hides the toolbar, status bar and menu bar. Leaving it restores the toolbar and
    // status bar according to their own switches.
    frameSwitches_[3] = on;
    checkMenu(ids::fullscreenMenu, on);
    if (toolbar_ != nullptr) sizer_->Show(toolbar_, !on && frameSwitches_[2]);
    if (statusBar_ != nullptr) sizer_->Show(statusBar_, !on && frameSwitches_[1]);
    if (on) {
        SetMenuBar(nullptr);
    } else if (GetMenuBar() == nullptr) {
        SetMenuBar(menuBar_);
    }
    ShowFullScreen(on, wxFULLSCREEN_ALL);
    Layout();
}

// --- window title, geometry ---------------------------------------------------------------------

std::string ViewerWX::title() const { return GetTitle().utf8_string(); }
void ViewerWX::setTitle(const std::string& title) { SetTitle(wxString::FromUTF8(title)); }

std::array<int, 4> ViewerWX::position() const {
    int x = 0, y = 0, w = 0, h = 0;
    canvas_->GetScreenPosition(&x, &y);
    canvas_->GetClientSize(&w, &h);
    // The height excludes the band, so this is the scene area in screen coordinates.
    return {x, y, w, h - barHeight_};
}

void ViewerWX::setPosition(const std::array<int, 4>& rectangle) { placeCanvas(rectangle); }

// Moves and sizes the frame so the canvas's scene area lands on r = {x, y, width, height}. Up to
// four attempts are made, each measuring where the canvas actually ended up after layout.
void ViewerWX::placeCanvas(std::array<int, 4> r) {
    int width = r[2];
    for (int attempt = 0; attempt < 4; ++attempt) {
        int cx = 0, cy = 0, fx = 0, fy = 0;
        canvas_->GetScreenPosition(&cx, &cy);
        GetPosition(&fx, &fy);
        // While deferGeometry_ is set, DoSetSize records requests in pendingGeometry_ and
        // DoGetPosition and DoGetSize report them. Move and Fit therefore combine, and -1 means a
        // field was not requested.
        deferGeometry_ = true;
        Move(fx + r[0] - cx, fy + r[1] - cy);
        sizer_->SetItemMinSize(canvas_, width, r[3] + barHeight_);
        sizer_->Fit(this);
        deferGeometry_ = false;
        if (std::ranges::any_of(pendingGeometry_, [](int v) { return v != -1; })) {
            const auto g = pendingGeometry_;
            pendingGeometry_ = {-1, -1, -1, -1};
            // Applies the collected request in one call. wxSIZE_USE_EXISTING keeps the current
            // value for any -1 field.
            SetSize(g[0], g[1], g[2], g[3], wxSIZE_USE_EXISTING);
        }
        Layout();
        int ox = 0, oy = 0, w = 0, h = 0;
        canvas_->GetScreenPosition(&ox, &oy);
        canvas_->GetClientSize(&w, &h);
        h -= barHeight_;
        // Success needs the position to match, the height to match and the width to be nonzero. If
        // only the position matches, the next attempt uses the width the canvas actually got.
        if (ox == r[0] && oy == r[1]) {
            if (w != 0 && h == r[3]) return;
            width = w;
        }
    }
}

void ViewerWX::DoGetPosition(int* x, int* y) const {
    wxFrame::DoGetPosition(x, y);
    if (!deferGeometry_) return;
    // Reports a position that was requested but not yet applied.
    if (x != nullptr && pendingGeometry_[0] != -1) *x = pendingGeometry_[0];
    if (y != nullptr && pendingGeometry_[1] != -1) *y = pendingGeometry_[1];
}

void ViewerWX::DoGetSize(int* width, int* height) const {
    wxFrame::DoGetSize(width, height);
    if (!deferGeometry_) return;
    // Reports a size that was requested but not yet applied.
    if (width != nullptr && pendingGeometry_[2] != -1) *width = pendingGeometry_[2];
    if (height != nullptr && pendingGeometry_[3] != -1) *height = pendingGeometry_[3];
}

void ViewerWX::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    if (!deferGeometry_) return wxFrame::DoSetSize(x, y, width, height, sizeFlags);
    const std::array<int, 4> given{x, y, width, height};
    // A -1 argument leaves any earlier pending value for that field in place.
    for (std::size_t i = 0; i < 4; ++i)
        if (given[i] != -1) pendingGeometry_[i] = given[i];
}

void ViewerWX::lockSize() {
    const wxSize size = GetSize();
    // Equal minimum and maximum hints fix the size, and unlockSize clears them again.
    SetSizeHints(size, size);
    fixedSize_ = true;
}

void ViewerWX::unlockSize() {
    SetSizeHints(-1, -1, -1, -1, -1, -1);
    fixedSize_ = false;
}

void ViewerWX::raiseWindow() {
    // A minimised frame is restored before it is raised.
    if (IsIconized()) Iconize(false);
    Raise();
}

// --- panel mode, texture size, recording ---------------------------------------------------------

void ViewerWX::setPanelMode(PanelMode mode) {
    if (kind_ == ViewerKind::Compact) mode = PanelMode::None;
    if (mode == panelMode_) return;
    const std::array<int, 4> keep = IsShown() ? position() : std::array<int, 4>{};
    panelMode_ = mode;
    // The band is 63 pixels for Bar, 30 for Halfbar and 0 otherwise.
    barHeight_ = mode == PanelMode::Bar ? 63 : mode == PanelMode::Halfbar ? 30 : 0;
    // The five panel menu items are indexed by the enum's value.
    for (int i = 0; i < 5; ++i) checkMenu(ids::panelFirst + i, i == static_cast<int>(mode));
    const bool wasFixed = fixedSize_;
    unlockSize();
    // In fullscreen the canvas is not re-placed.
    if (IsShown() && !frameSwitches_[3]) placeCanvas(keep);
    if (wasFixed) lockSize();
    redrawFlag_ = true;
    requestRedraw();
}

int ViewerWX::maxTextureSize() const { return ViewerOpenGL::maxTextureSize(); }

void ViewerWX::setMaxTextureSize(int pixels) {
    ViewerOpenGL::setMaxTextureSize(pixels);
    // 0 means no limit and selects item 0. Otherwise k = 1 + floor(log2(size/32)), capped at 7, so
    // 256 gives 4 and sizes below 32 give 0.
    const int effective = pixels == 0 ? 0 : ViewerOpenGL::maxTextureSize();
    int k = 0;
    if (effective >= 32) k = std::min(1 + static_cast<int>(std::floor(std::log2(effective / 32.0))), 7);
    checkMenu(ids::textureFirst + k, true);
}

void ViewerWX::setRecord2D(bool on) {
    record2D_ = on;
    // The recording tool stays enabled while either 2-D or the scene's 3-D recording is on.
    if (toolbar_ != nullptr) toolbar_->EnableTool(ids::toggleRecording, on || world_.scene().getRecord3D());
}

void ViewerWX::enableMenu(int id, bool on) {
    if (menuBar_ == nullptr) return;
    if (wxMenuItem* item = menuBar_->FindItem(id); item != nullptr) item->Enable(on);
}

void ViewerWX::onRecordingStarted() {
    // The first frame of the file shows the world as the recording starts, even if nothing moves.
    if (record2D_) {
        framePending_ = true;
        requestRedraw();
    }
    if (toolbar_ != nullptr) toolbar_->ToggleTool(ids::toggleRecording, true);
    enableMenu(ids::startRecording, false);
    enableMenu(ids::stopRecording, true);
}

void ViewerWX::onRecordingStopped() {
    // A recording that ends before any frame of it was drawn leaves no 2-D file at all.
    if (!recordingInProgress_) framePending_ = false;
    // The stop is finished in runRecordingSteps after the next draw, so the stop callback follows
    // the last drawn frame.
    stopPending_ = true;
    if (toolbar_ != nullptr) toolbar_->ToggleTool(ids::toggleRecording, false);
    enableMenu(ids::startRecording, true);
    enableMenu(ids::stopRecording, false);
    requestRedraw();
}

void ViewerWX::onRecordFrame() {
    // Only 2-D recording needs a frame callback, but a redraw is requested in every case.
    if (record2D_) framePending_ = true;
    requestRedraw();
}

// Runs right after a frame was drawn, so the callbacks capture what the window shows; the window
// keeps one size while frames are recorded so every frame of the file has the same size.
void ViewerWX::runRecordingSteps() {
    const double now = world_.scene().getTime();
    // Only the first recorded frame runs the start callback and takes the size lock.
    if (framePending_ && record2D_) {
        if (!recordingInProgress_) {
            theSystem->debug("Starting recording in time %g\n", now);
            runCallback("Record2DStartFcn");
            recordingInProgress_ = true;
            lockSize();
        }
        theSystem->debug("Recording frame for time %g\n", now);
        runCallback("Record2DFcn");
    }
    // Cleared after every render, so each request records at most one frame.
    framePending_ = false;
    if (stopPending_) {
        theSystem->debug("Finalizing recording in time %g\n", now);
        // The stop callback runs only if the start callback did. A stop that recorded no frames
        // still unlocks the size.
        if (recordingInProgress_) runCallback("Record2DStopFcn");
        recordingInProgress_ = false;
        stopPending_ = false;
        unlockSize();
    }
}

// Shows the time in status field 1 with two decimals, so 3.14159 becomes "T=3.14".
void ViewerWX::onTimeChanged(double t) { setStatusField(1, wxString::Format("T=%.2f", t)); }

}  // namespace tarnview
