// The figure frame's navigation: mode, speed, zoom, camera binding and the viewpoint list.
#include "viewer/ViewerWX.h"

#include "state/World.h"
#include "viewer/ViewerIds.h"
#include "viewer/ViewpointLabels.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <wx/combobox.h>
#include <wx/menu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tarnview {

namespace {

// Multipliers picked by the speed index 0..4. Index 2 is the neutral factor 1, and each step away
// from it scales by 5, so index 0 gives one twenty-fifth of the base step.
constexpr std::array<double, 5> speedFactors{1.0 / 25, 1.0 / 5, 1.0, 5.0, 25.0};
constexpr double quarterPi = std::numbers::pi / 4;

// Gives the bound viewpoint's field of view, or π/4 when no viewpoint is bound, so zoomOut also
// works on a scene without viewpoints.
double boundFieldOfView(const VrmlScene& scene) {
    const VrmlNodeViewpoint* bound = tarnview::boundViewpoint(scene);
    return bound != nullptr ? bound->fieldOfView() : quarterPi;
}

// Falls back to 1.0 when no NavigationInfo is bound or its speed field is not an SFFloat.
double navigationInfoSpeed(const VrmlScene& scene) {
    const VrmlNode* info = scene.bindableNavigationInfoTop();
    const auto* speed = info != nullptr ? dynamic_cast<const VrmlSFFloat*>(info->getField("speed")) : nullptr;
    return speed != nullptr ? speed->get() : 1.0;
}

}  // namespace

// Points the renderer at the World's scene and makes the frame's controls match it. Menu items are
// enabled only if the menu bar holds them.
void ViewerWX::attachScene() {
    ViewerOpenGL::setScene(&world_.scene());
    for (const int id : {ids::reload, ids::saveAs, ids::createViewpoint, ids::removeViewpoint})
        if (menuBar_->FindItem(id) != nullptr) menuBar_->Enable(id, true);
    rebuildViewpoints();
    // The headlight switch and its menu check both follow the scene's own headlight state.
    const bool headlight = world_.scene().headlightOn();
    ViewerOpenGL::setSwitch(Switch::Headlight, headlight);
    checkMenu(ids::switchFirst + kHeadlight, headlight);
    redrawFlag_ = true;
    requestRedraw();
    // Fly (3) is the default. Walk (1) or Examine (2) is chosen only from the first entry of the
    // NavigationInfo type list, so type ["EXAMINE", "WALK"] gives 2 and any other first entry
    // leaves 3.
    int mode = 3;
    if (const VrmlNode* info = world_.scene().bindableNavigationInfoTop()) {
        const auto* types = dynamic_cast<const VrmlMFString*>(info->getField("type"));
        if (types != nullptr && types->size() > 0) {
            const std::string& first = (*types)[0];
            if (first == "WALK") mode = 1;
            else if (first == "EXAMINE") mode = 2;
        }
    }
    setNavigationMode(mode);
    // Runs after the mode is set. It reapplies the stored speed index against this scene's
    // NavigationInfo speed and rebuilds the viewpoint list.
    resetUserNavigation();
}

// The mode numbers are 1 Walk, 2 Examine and 3 Fly. The menu checks and the combo box use the
// unclamped value, so 0 or 7 checks no method item and leaves the combo box as it was.
void ViewerWX::setNavigationMode(int mode) {
    Viewer::setNavigationMode(static_cast<NavigationMode>(std::clamp(mode, 0, 3)));
    for (int i = 0; i < 3; ++i) checkMenu(ids::methodFirst + i, mode == i + 1);
    static const char* const names[] = {"Walk", "Examine", "Fly"};
    if (navigationCombo_ != nullptr && mode >= 1 && mode <= 3) navigationCombo_->SetValue(names[mode - 1]);
    // The lit panel buttons, the status and the overlay's navigation zones all depend on the mode,
    // so they are refreshed here.
    lightPanelButtons();
    updateStatus();
    redrawFlag_ = true;
    requestRedraw();
}

void ViewerWX::setNavigationSpeed(int index) {
    // Rejecting indices outside 0..4 keeps speedFactors from being read out of range. It also
    // keeps speedIndex_ valid for getRecommendedMovementStep and for later resets.
    if (index < 0 || index > 4) return;
    speedIndex_ = index;
    for (int i = 0; i < 5; ++i) checkMenu(ids::speedFirst + i, i == index);
    // The step is the NavigationInfo speed times the factor. For example, speed 2 with index 3
    // gives a step of 10.
    setNavigationStep(navigationInfoSpeed(world_.scene()) * speedFactors[static_cast<std::size_t>(index)]);
}

double ViewerWX::getRecommendedMovementStep() const {
    return Viewer::getRecommendedMovementStep() * speedFactors[static_cast<std::size_t>(speedIndex_)];
}

void ViewerWX::setCameraBound(bool on) {
    bindCamera(on);
    checkMenu(ids::cameraBound, on);
    updateStatus();
}

void ViewerWX::setZoom(double zoom) {
    vrml::Camera camera = getCamera();
    // The clamp keeps repeated zoomIn or zoomOut from driving the zoom to zero or letting it grow
    // without bound.
    camera.zoom = std::clamp(zoom, 0.001, 1000.0);
    setCamera(camera);
    requestRedraw();
}

void ViewerWX::zoomIn() { setZoom(getCamera().zoom * 1.1); }

void ViewerWX::zoomOut() {
    const double f = boundFieldOfView(world_.scene());
    const double z = getCamera().zoom;
    // Computes the effective field of view at the current zoom, 2·atan(tan(f/2)/z), and zooms out
    // only while it is below the fixed limit. For example, f = π/4 and z = 1 gives π/4, so the
    // zoom becomes 1/1.1.
    if (2 * std::atan(std::tan(f / 2) / z) < 2.356194490192345) setZoom(z / 1.1);
}

void ViewerWX::straightenUpLevel() {
    vrml::Camera camera = getCamera();
    // Up becomes +Y and the vertical part of the view direction is dropped, which levels the view.
    camera.up = {0, 1, 0};
    camera.direction[1] = 0;
    setCamera(camera);
    requestRedraw();
}

void ViewerWX::gotoViewpoint(VrmlNodeViewpoint* viewpoint) {
    Viewer::gotoViewpoint(viewpoint);
    // Rebuilding after the base class binds the viewpoint moves the radio check and the combo
    // selection to it.
    rebuildViewpoints();
    requestRedraw();
}

void ViewerWX::resetUserNavigation() {
    // Reapplies the stored speed first, so the step follows the current scene's NavigationInfo
    // speed before the renderer resets the user's navigation.
    setNavigationSpeed(speedIndex_);
    rebuildViewpoints();
    ViewerOpenGL::resetUserNavigation();
    requestRedraw();
}

void ViewerWX::onViewpointsChanged(bool boundGone) {
    // leaveViewpoint runs before the rebuild, so the rebuild sees the binding as it is after the
    // bound viewpoint went away.
    if (boundGone) leaveViewpoint();
    rebuildViewpoints();
}

void ViewerWX::onWorldReloadComplete() {
    ViewerOpenGL::onWorldReloadComplete();
    rebuildViewpoints();
}

// Menu items take the ids 13006 upwards; a World with more viewpoints than the ids leave room for
// lists the first ones only (the combo box lists them all).
void ViewerWX::rebuildViewpoints() {
    // Uses the old count to remove the previous rebuild's items. FindItem skips the ids beyond
    // viewpointLast, which were never appended.
    for (int i = 0; i < viewpointCount_; ++i)
        if (viewpointsMenu_->FindItem(ids::viewpointFirst + i) != nullptr) viewpointsMenu_->Destroy(ids::viewpointFirst + i);
    if (viewpointCombo_ != nullptr) viewpointCombo_->Clear();
    const VrmlScene& scene = world_.scene();
    viewpointCount_ = scene.nViewpoints();
    const VrmlNodeViewpoint* bound = tarnview::boundViewpoint(scene);
    for (int i = 0; i < viewpointCount_; ++i) {
        const wxString label = wxString::FromUTF8(viewpointLabel(scene, i));
        // The bound entry is found by comparing node pointers with the scene's bound viewpoint.
        const bool isBound = scene.findViewpointByIndex(i) == bound;
        // Ids stop at viewpointLast, and any further viewpoints appear only in the combo box.
        if (ids::viewpointFirst + i <= ids::viewpointLast) {
            wxMenuItem* item = viewpointsMenu_->AppendRadioItem(ids::viewpointFirst + i, label);
            if (isBound) item->Check(true);
        }
        if (viewpointCombo_ != nullptr) {
            viewpointCombo_->Append(label);
            if (isBound) viewpointCombo_->SetValue(label);
        }
    }
    statusViewpoint();
}

}  // namespace tarnview
