// The figure's side of the navigation panel: loading it from the resource folder, routing the
// pointer to it, the actions of its buttons, and drawing it (with the band and the navigation zones)
// over the rendered scene.
#include "viewer/ViewerWX.h"

#include "state/ModuleState.h"
#include "viewer/FigureCallbacks.h"
#include "viewer/ViewerGLCanvas.h"
#include "vrml/System.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace tarnview {

namespace {

// Button identifiers of navpanel.dat that show a mode or a switch.
constexpr std::int32_t kWalkButton = 15, kWireframeButton = 18, kHeadlightButton = 19;
// The angle given to rotateH for each panel turning action.
constexpr double kAngleStep = 0.05;

}  // namespace

// A load warning is reported but does not stop the rest. The action is still wired and the panel
// is still placed for the canvas's current client size.
void ViewerWX::loadPanel() {
    // Without a resource folder there is no panel file to look for: the figure has no panel.
    const std::string& folder = ModuleState::instance().resourceDirectory;
    if (folder.empty()) return;
    // The folder is joined to the file name with no separator in between, so resourceDirectory is
    // expected to end with one.
    if (const auto warning = panel_.loadFile(folder + "navpanel.dat")) theSystem->warn("%s", warning->c_str());
    // Button activations come back to panelAction with the button's identifier.
    panel_.setAction([this](std::int32_t id) { panelAction(id); });
    int w = 0, h = 0;
    canvas_->GetClientSize(&w, &h);
    placePanel(w, h);
}

void ViewerWX::placePanel(int width, int height) {
    panel_.place(width, height);
    // Any re-placement marks the overlay dirty, so the next drawOverlay uploads the panel image
    // again.
    redrawFlag_ = true;
}

void ViewerWX::lightPanelButtons() {
    bool changed = false;
    const int mode = static_cast<int>(Viewer::navigationMode());
    // Buttons 15, 16 and 17 stand for modes 1, 2 and 3, and at most one of them is lit.
    // redrawFlag_ is set only when some lit state really changed, which avoids needless texture
    // uploads.
    for (int k = 0; k < 3; ++k) changed |= panel_.setLit(kWalkButton + k, mode == k + 1);
    changed |= panel_.setLit(kWireframeButton, getSwitch(kWireframe));
    changed |= panel_.setLit(kHeadlightButton, getSwitch(kHeadlight));
    if (changed) redrawFlag_ = true;
}

// An empty panel (for example, with no resource folder) is never shown, whatever the panel mode.
bool ViewerWX::panelVisible() const { return panelMode_ != PanelMode::None && !panel_.empty(); }

// A hit only counts while the panel is visible.
bool ViewerWX::panelHit(int x, int y) const { return panelVisible() && panel_.hitPanel(x, y); }

// Leave is passed to the panel as a hover with the leaving flag set. A redraw is requested only
// when the panel reports a change.
void ViewerWX::panelPointer(PanelPointer what, int x, int y) {
    if (!panelVisible()) return;
    bool changed = false;
    switch (what) {
        case PanelPointer::Press: changed = panel_.press(x, y); break;
        case PanelPointer::Release: changed = panel_.release(x, y); break;
        case PanelPointer::Hover: changed = panel_.hover(x, y, false); break;
        case PanelPointer::Leave: changed = panel_.hover(x, y, true); break;
    }
    if (changed) {
        redrawFlag_ = true;
        requestRedraw();
    }
}

void ViewerWX::tickPanel() {
    // Lets the panel advance held buttons. It is driven from tick, which runs at most every 0.025
    // s.
    if (panelVisible()) panel_.tick();
}

void ViewerWX::panelAction(std::int32_t id) {
    redrawFlag_ = true;
    // The step is read once per action, so a speed change applies from the next activation on.
    const double s = getRecommendedMovementStep();
    switch (id) {
        // Ids 1 to 8 combine a forward or backward step of s with a turn of ±kAngleStep. Ids 13
        // and 14 slide sideways by s.
        case 1: step(s); break;
        case 2: step(s), rotateH(kAngleStep); break;
        case 3: rotateH(kAngleStep); break;
        case 4: step(-s), rotateH(kAngleStep); break;
        case 5: step(-s); break;
        case 6: step(-s), rotateH(-kAngleStep); break;
        case 7: rotateH(-kAngleStep); break;
        case 8: step(s), rotateH(-kAngleStep); break;
        // Switching to PanelMode::None also takes the band height away.
        case 9: setPanelMode(PanelMode::None); break;
        case 10: gotoPrevViewpoint(); break;
        case 11: Viewer::gotoViewpoint(0); break;
        case 12: gotoNextViewpoint(); break;
        case 13: slideH(-s); break;
        case 14: slideH(s); break;
        // Ids 15, 16 and 17 map to modes 1, 2 and 3.
        case 15: case 16: case 17: setNavigationMode(id - 14); break;
        case 18: toggleSwitch(kWireframe); break;
        case 19: toggleSwitch(kHeadlight); break;
        // The help command is sent to the host only when the viewer is not the Deployed kind.
        case 20: if (kind_ != ViewerKind::Deployed) evaluateInHost("lumorahelp('lumora_viewer');"); break;
        default: break;
    }
    // Re-syncs the lit buttons after every action, since it may have changed the mode or a switch.
    lightPanelButtons();
    requestRedraw();
}

void ViewerWX::drawOverlay() {
    int w = 0, h = 0;
    windowSize(w, h);
    const int b = barHeight_;
    const bool zones = frameSwitches_[0];
    const bool unchangedBar = panelMode_ == PanelMode::Bar && !redrawFlag_;
    // Returns early when the zones are off and there is no panel, or when it is a Bar whose
    // content has not changed since the last draw.
    if (!zones && (panelMode_ == PanelMode::None || unchangedBar)) return;

    // Saves both matrices and the enable bits, then sets an orthographic projection in window
    // pixels with the origin at the bottom left.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, w, h);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    const int mode = static_cast<int>(Viewer::navigationMode());
    // The zones are drawn only if the band leaves room above it. c is a third of that height and r
    // is its lower third line. For example, h = 430 and b = 30 give c = 133 and r = 163.
    if (zones && b < h) {
        glColor4f(1, 1, 1, 0.8f);
        const int c = (h - b) / 3, r = b + c;
        // In Fly mode a box outlines the middle third of the width and of the height above the
        // band.
        if (mode == 3) {
            glBegin(GL_LINE_LOOP);
            glVertex2i(w / 3, r);
            glVertex2i(2 * (w / 3), r);
            glVertex2i(2 * (w / 3), r + c);
            glVertex2i(w / 3, r + c);
            glEnd();
        }
        // Every mode except 0 gets vertical lines at 1/12 and 11/12 of the width, from the band's
        // top to the window's top.
        if (mode >= 1) {
            glBegin(GL_LINES);
            glVertex2i(w / 12, b);
            glVertex2i(w / 12, h);
            glVertex2i(11 * (w / 12), b);
            glVertex2i(11 * (w / 12), h);
            glEnd();
        }
    }
    if (panelMode_ != PanelMode::None && !unchangedBar) {
        // The band is shaded from white at the bottom to grey at its top, and it is clipped to the
        // window height.
        if (b > 0) {
            const int top = std::min(b, h);
            glBegin(GL_QUADS);
            glColor3f(1, 1, 1);
            glVertex2i(0, 0);
            glVertex2i(w, 0);
            glColor3f(0.6f, 0.6f, 0.6f);
            glVertex2i(w, top);
            glVertex2i(0, top);
            glEnd();
        }
        if (!panel_.empty()) drawPanelImage(h);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Clearing redrawFlag_ lets later frames reuse the uploaded panel texture.
    redrawFlag_ = false;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // GL_ENABLE_BIT does not save the polygon mode, so it is set back to follow the wireframe
    // switch.
    glPolygonMode(GL_FRONT_AND_BACK, getSwitch(kWireframe) ? GL_LINE : GL_FILL);
    glPopAttrib();
}

void ViewerWX::drawPanelImage(int canvasHeight) {
    // The texture is created on first use, and creating it forces an upload.
    if (panelTexture_ == 0) {
        glGenTextures(1, &panelTexture_);
        redrawFlag_ = true;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, panelTexture_);
    if (redrawFlag_) {
        const auto& pixels = panel_.composite();
        // An unpack alignment of 1 matches the tightly packed RGBA bytes. Nearest filtering keeps
        // the panel's pixels sharp.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(panel_.textureWidth()),
                     static_cast<GLsizei>(panel_.textureHeight()), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // With GL_MODULATE, the 0.5 alpha halves the panel's opacity in Translucent mode.
    if (panelMode_ == PanelMode::Translucent) glColor4f(1, 1, 1, 0.5f);
    else glColor4f(1, 1, 1, 1);
    const int x0 = panel_.x();
    // panel_.y() counts from the top, and this converts it to GL's bottom-up rows. For example,
    // canvas height 400, panel height 60 and y 5 give y0 = 334.
    const int y0 = canvasHeight - static_cast<int>(panel_.height()) - panel_.y() - 1;
    const int x1 = x0 + static_cast<int>(panel_.textureWidth());
    const int y1 = y0 + static_cast<int>(panel_.textureHeight());
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2i(x0, y0);
    glTexCoord2f(1, 0), glVertex2i(x1, y0);
    glTexCoord2f(1, 1), glVertex2i(x1, y1);
    glTexCoord2f(0, 1), glVertex2i(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace tarnview
