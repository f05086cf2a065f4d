// The viewer's camera, kept relative to the bound viewpoint, and the moves that navigation makes.
#include "vrml/ScenePaths.h"
#include "vrml/Viewer.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlSField.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

using vrml::Camera;
using vrml::Vec3d;

namespace {

// When the undo list holds this many states, pushCameraState drops the oldest one first.
constexpr std::size_t kMaxUndoStates = 100;
// This is used both when no viewpoint is bound and when the bound one gives an unusable field of
// view.
constexpr double kDefaultFieldOfView = 0.785398163397448;   // π/4, a viewpoint's default

// A null node gives a null field, so the callers' dynamic_cast yields null and they use their
// defaults.
const VrmlField* fieldOf(VrmlNode* node, const char* name) { return node ? node->getField(name) : nullptr; }

}  // namespace

VrmlNode* Viewer::boundViewpoint() const
{
    // The top of the viewpoint stack counts only if it really is a Viewpoint; otherwise there is
    // no bound viewpoint.
    VrmlNode* top = scene_ ? scene_->bindableViewpointTop() : nullptr;
    return top && top->toViewpoint() ? top : nullptr;
}

Matrix4x4 Viewer::viewpointPlacement() const { return placementOf(boundViewpoint()); }

// With no viewpoint, the placement is a translation to (0,0,10), the Viewpoint type's default
// position. Otherwise the orientation is applied first, then the position, then the transforms
// above the node.
Matrix4x4 Viewer::placementOf(VrmlNode* node)
{
    Matrix4x4 translate, rotate;
    if (!node || !node->toViewpoint()) {
        const float at[3] = {0, 0, 10};
        return translate.setToTranslation(at);
    }
    VrmlNodeViewpoint* vp = node->toViewpoint();
    translate.setToTranslation(vp->position());
    rotate.setToRotation(vp->orientation(), vp->orientation()[3]);
    return vrml::accumulatedTransform(*vp) * translate * rotate;
}

double Viewer::fieldOfView() const
{
    double fov = kDefaultFieldOfView;
    if (VrmlNode* node = boundViewpoint()) fov = node->toViewpoint()->fieldOfView();
    // The range test also replaces NaN. Example: fov π/4 with zoom 2 gives tan(π/8)=0.414, halved
    // 0.207, atan 0.204, doubled to about 0.408 rad.
    if (!(fov > 1e-3 && fov < 3.1)) fov = kDefaultFieldOfView;
    const double zoom = camera_.zoom > 0 ? camera_.zoom : 1.0;
    return std::min(2 * std::atan(std::tan(fov / 2) / zoom), 3.1);
}

Camera Viewer::getCamera() const
{
    // camera_ is stored relative to the bound viewpoint while cameraBound_ is true, and absolute
    // otherwise. getCamera always answers in viewpoint-relative terms. If the placement cannot be
    // inverted, camera_ is returned as it is.
    if (cameraBound_) return camera_;
    Matrix4x4 toViewpoint;
    if (!viewpointPlacement().inverse(toViewpoint)) return camera_;
    return camera_.transformed(toViewpoint);
}

void Viewer::setCamera(const Camera& camera)
{
    camera_ = cameraBound_ ? camera : camera.transformed(viewpointPlacement());
    setCameraChanged();
}

Camera Viewer::getCameraAbsolute() const
{
    return cameraBound_ ? camera_.transformed(viewpointPlacement()) : camera_;
}

void Viewer::setCameraAbsolute(const Camera& camera)
{
    Matrix4x4 toViewpoint;
    // If the camera is bound but the placement has no inverse, camera_ keeps its old value; the
    // change is still signalled.
    if (!cameraBound_) camera_ = camera;
    else if (viewpointPlacement().inverse(toViewpoint)) camera_ = camera.transformed(toViewpoint);
    setCameraChanged();
}

void Viewer::setCameraChanged()
{
    // A zoom that is zero, negative, NaN or infinite is reset to 1, so fieldOfView never divides
    // by a bad zoom.
    if (!(camera_.zoom > 0) || !std::isfinite(camera_.zoom)) camera_.zoom = 1.0;
    cameraChanged_ = true;
    requestRedraw();
}

bool Viewer::takeCameraChanged()
{
    // Returns whether a change happened and clears the flag, so each change is reported only once.
    return std::exchange(cameraChanged_, false);
}

void Viewer::moved() { setCameraChanged(); }

void Viewer::bindCamera(bool on)
{
    if (on == cameraBound_) return;
    // The absolute view is taken before the flag flips and written back afterwards. This way the
    // stored camera changes representation without the view moving.
    const Camera absolute = getCameraAbsolute();
    cameraBound_ = on;
    setCameraAbsolute(absolute);
}

void Viewer::pushCameraState()
{
    // Erasing the front drops the oldest state and keeps the newest 100.
    if (undo_.size() >= kMaxUndoStates) undo_.erase(undo_.begin());
    undo_.push_back(getCameraAbsolute());
}

void Viewer::popCameraState()
{
    if (undo_.empty()) return;
    // States are kept in absolute coordinates, so popping restores the same view whichever
    // viewpoint is bound now.
    setCameraAbsolute(undo_.back());
    undo_.pop_back();
}

void Viewer::gotoViewpoint(int index)
{
    if (!scene_) return;
    if (VrmlNodeViewpoint* vp = scene_->findViewpointByIndex(index)) gotoViewpoint(vp);
}

void Viewer::gotoViewpoint(VrmlNodeViewpoint* viewpoint)
{
    if (!scene_ || !viewpoint) return;
    pushCameraState();
    viewpoint->eventIn(scene_->getTime(), "set_bind", VrmlSFBool(true));
    // The update lets the binding stacks act on set_bind before resetUserNavigation reads the new
    // placement.
    scene_->update();
    // Going to a viewpoint on purpose always shows its own view, whatever its jump field says.
    followed_ = viewpoint->weak_from_this();
    // Because followed_ already names this viewpoint, a later followBoundViewpoint sees nothing
    // new and does not move the camera again.
    resetUserNavigation();
}

void Viewer::gotoPrevViewpoint()
{
    if (!scene_ || scene_->nViewpoints() == 0) return;
    const int n = scene_->nViewpoints();
    VrmlNode* bound = boundViewpoint();
    const int at = bound ? scene_->getViewpointIndex(bound->toViewpoint()) : 0;
    // With nothing bound, at is 0, so the previous one is the last: n=3 gives (0-1+3)%3 = 2.
    gotoViewpoint(((at < 0 ? 0 : at) - 1 + n) % n);
}

void Viewer::gotoNextViewpoint()
{
    if (!scene_ || scene_->nViewpoints() == 0) return;
    const int n = scene_->nViewpoints();
    VrmlNode* bound = boundViewpoint();
    const int at = bound ? scene_->getViewpointIndex(bound->toViewpoint()) : -1;
    // With nothing bound, at is -1, so the next one is index 0. At the last index, at=2 and n=3
    // wrap to 0.
    gotoViewpoint((at + 1) % n);
}

void Viewer::leaveViewpoint()
{
    VrmlNode* bound = boundViewpoint();
    if (!bound) return;
    // The view is taken in absolute terms before unbinding, then restored relative to whatever
    // viewpoint becomes bound next.
    const Camera absolute = getCameraAbsolute();
    bound->eventIn(scene_->getTime(), "set_bind", VrmlSFBool(false));
    scene_->update();
    VrmlNode* next = boundViewpoint();
    followed_ = next ? next->weak_from_this() : std::weak_ptr<VrmlNode>();
    setCameraAbsolute(absolute);
}

void Viewer::resetUserNavigation()
{
    const Matrix4x4 placement = viewpointPlacement();
    // A default Camera is the viewpoint's own view in relative form. When the camera is not bound
    // it is moved into absolute coordinates by the placement.
    camera_ = cameraBound_ ? Camera{} : Camera{}.transformed(placement);
    setCameraChanged();
}

void Viewer::followBoundViewpoint()
{
    VrmlNode* bound = boundViewpoint();
    const VrmlNodePtr previous = followed_.lock();
    // Nothing is done until the bound viewpoint differs from the one last followed.
    if (bound == previous.get()) return;
    followed_ = bound ? bound->weak_from_this() : std::weak_ptr<VrmlNode>();
    const auto* jump = dynamic_cast<const VrmlSFBool*>(fieldOf(bound, "jump"));
    // A bound viewpoint that is missing, has no jump field, has jump TRUE, or is used while the
    // camera is unbound gets no carry-over. A bound camera is then reset to the new viewpoint's
    // view.
    if (!bound || !jump || jump->get() || !cameraBound_) {
        if (cameraBound_) resetUserNavigation();
        return;
    }
    // jump FALSE: the view stays where it was, now relative to the new viewpoint.
    const Camera absolute = camera_.transformed(placementOf(previous.get()));
    Matrix4x4 toViewpoint;
    if (placementOf(bound).inverse(toViewpoint)) camera_ = absolute.transformed(toViewpoint);
    setCameraChanged();
}

double Viewer::getRecommendedMovementStep() const
{
    VrmlNode* info = scene_ ? scene_->bindableNavigationInfoTop() : nullptr;
    const auto* speed = dynamic_cast<const VrmlSFFloat*>(fieldOf(info, "speed"));
    const double s = speed ? speed->get() : 1.0;
    // A speed that is zero, negative, NaN or infinite falls back to one unit per step.
    return s > 0 && std::isfinite(s) ? s : 1.0;
}

// The moves below work on the relative camera, in the viewpoint's coordinates: "up" for turning
// left and right is the viewpoint's +Y, so turning never tilts the horizon.
void Viewer::rotateH(double angle)
{
    Camera c = getCamera();
    c.turn({0, 1, 0}, angle);
    setCamera(c);
}

void Viewer::rotateV(double angle)
{
    Camera c = getCamera();
    // Pitching turns about the camera's own right axis, so it stays level with the current
    // heading.
    c.turn(c.right(), angle);
    setCamera(c);
}

void Viewer::rotateS(double angle)
{
    Camera c = getCamera();
    // Rolling turns about the viewing direction.
    c.turn(c.direction, angle);
    setCamera(c);
}

namespace {
void moveAlong(Camera& c, const Vec3d& axis, double distance)
{
    // A zero-length axis normalizes to the zero vector, so the camera does not move.
    const Vec3d unit = vrml::normalized(axis, {0, 0, 0});
    for (int i = 0; i < 3; ++i) c.position[i] += unit[i] * distance;
}
}  // namespace

void Viewer::step(double distance)
{
    Camera c = getCamera();
    moveAlong(c, c.direction, distance);
    setCamera(c);
}

void Viewer::slideH(double distance)
{
    Camera c = getCamera();
    moveAlong(c, c.right(), distance);
    setCamera(c);
}

void Viewer::slideV(double distance)
{
    Camera c = getCamera();
    // Camera-up is rebuilt as right × direction, which is perpendicular to both; if that
    // degenerates, c.up is used.
    moveAlong(c, vrml::normalized(vrml::cross(c.right(), c.direction), c.up), distance);
    setCamera(c);
}

void Viewer::straightenUp()
{
    Camera c = getCamera();
    c.up = {0, 1, 0};
    // Dropping the vertical part levels the gaze. A camera looking straight down is left with a
    // zero vector, and normalized turns it into (0,0,-1).
    c.direction[1] = 0;
    c.direction = vrml::normalized(c.direction, {0, 0, -1});
    setCamera(c);
}
