// Pointer and key input of ViewerOpenGL: the pointing-device sensors first, then navigation in the
// mode of the moment — EXAMINE turns the camera about the scene's centre, WALK and FLY turn and
// move it (WALK on the ground, with gravity), and both stop short of what is in the way.
#include "vrml/ViewerOpenGL.h"

#include "PointerSensors.h"
#include "ScenePicker.h"

#include "vrml/Doc2.h"
#include "vrml/System.h"
#include "vrml/VrmlNodeViewpoint.h"
#include "vrml/VrmlScene.h"
#include "vrml/fields.h"

#include <algorithm>
#include <cmath>

using vrml::Camera;
using vrml::Vec3d;

namespace {

constexpr double kPi = 3.14159265358979;

// The bound NavigationInfo's avatarSize entry i, or the standard's default.
double avatarSize(VrmlScene* scene, std::size_t i)
{
    static constexpr double defaults[3] = {0.25, 1.6, 0.75};
    VrmlNode* info = scene ? scene->bindableNavigationInfoTop() : nullptr;
    const auto* sizes = info ? dynamic_cast<const VrmlMFFloat*>(info->getField("avatarSize")) : nullptr;
    const double v = sizes && sizes->size() > i ? (*sizes)[i][0] : defaults[i];
    return v >= 0 && std::isfinite(v) ? v : defaults[i];
}

// The Anchor nearest above the hit shape, or nullptr.
VrmlNode* anchorOf(const std::optional<vrml::render::PickHit>& hit)
{
    if (!hit) return nullptr;
    for (auto it = hit->path.rbegin(); it != hit->path.rend(); ++it)
        if ((*it)->nodeType().getName() == "Anchor") return *it;
    return nullptr;
}

}  // namespace

void ViewerOpenGL::followAnchor(VrmlNode& anchor)
{
    const auto* urls = dynamic_cast<const VrmlMFString*>(anchor.getField("url"));
    if (!urls || urls->size() == 0) return;
    const std::string url = (*urls)[0];
    VrmlScene* s = scene();
    if (!url.empty() && url[0] == '#') {
        // A viewpoint of this world, by name (or, failing that, by description).
        const std::string name = url.substr(1);
        VrmlNodeViewpoint* vp = s->findViewpointByName(name);
        if (!vp) vp = s->findViewpointByDescription(name);
        if (vp) gotoViewpoint(vp);
        else theSystem->warn("the link names no viewpoint of this world: \"%s\"", url.c_str());
        return;
    }
    std::vector<std::string> parameters;
    if (const auto* p = dynamic_cast<const VrmlMFString*>(anchor.getField("parameter")))
        for (std::size_t i = 0; i < p->size(); ++i) parameters.push_back((*p)[i]);
    theSystem->loadUrl(Doc2::resolve(url, anchor.relativeUrl()), parameters);
}

std::pair<Vec3d, Vec3d> ViewerOpenGL::rayThrough(int x, int y) const
{
    const Camera c = getCameraAbsolute();
    const double w = std::max(width(), 1), h = std::max(height(), 1);
    const double aspect = w / h;
    double fov = fieldOfView();
    const double fovY = aspect >= 1 ? fov : 2 * std::atan(std::tan(fov / 2) / aspect);
    const double ty = std::tan(fovY / 2), tx = ty * aspect;
    const double px = ((x + 0.5) / w * 2 - 1) * tx, py = (1 - (y + 0.5) / h * 2) * ty;
    const Vec3d forward = vrml::normalized(c.direction, {0, 0, -1});
    const Vec3d right = c.right();
    const Vec3d up = vrml::cross(right, forward);
    Vec3d dir;
    for (int k = 0; k < 3; ++k) dir[k] = forward[k] + px * right[k] + py * up[k];
    return {c.position, vrml::normalized(dir, forward)};
}

vrml::Vec3d ViewerOpenGL::projectBeam(int x, int y)
{
    const auto [origin, dir] = rayThrough(x, y);
    VrmlScene* s = scene();
    if (s) {
        if (auto hit = picker_->pick(*s, {origin, dir}, origin)) return hit->point;
    }
    // Nothing there: the point as far along the ray as the scene's centre lies.
    double distance = 10;
    if (s) {
        if (auto box = picker_->bounds(*s, origin)) {
            Vec3d centre;
            for (int k = 0; k < 3; ++k) centre[k] = (box->first[k] + box->second[k]) / 2 - origin[k];
            distance = std::max(vrml::dot(centre, dir), 0.1);
        }
    }
    return {origin[0] + distance * dir[0], origin[1] + distance * dir[1], origin[2] + distance * dir[2]};
}

std::optional<std::pair<Vec3d, Vec3d>> ViewerOpenGL::sceneBounds()
{
    if (!scene()) return std::nullopt;
    return picker_->bounds(*scene(), getCameraAbsolute().position);
}

bool ViewerOpenGL::handleKey(int key)
{
    if (key != 48) return false;
    straightenUp();
    return true;
}

double ViewerOpenGL::clearance(const Vec3d& direction, double wanted)
{
    VrmlScene* s = scene();
    if (!s || wanted <= 0) return wanted;
    const Camera c = getCameraAbsolute();
    const double room = avatarSize(s, 0);
    const Vec3d dir = vrml::normalized(direction, {0, 0, -1});
    auto hit = picker_->pick(*s, {c.position, dir}, c.position, wanted + room, true);
    if (!hit) return wanted;
    return std::max(0.0, hit->distance - room);
}

void ViewerOpenGL::applyGravity()
{
    VrmlScene* s = scene();
    if (!s) return;
    Camera c = getCameraAbsolute();
    const double height = avatarSize(s, 1);
    const double stepHeight = avatarSize(s, 2);
    // Look for ground below the knees (what is higher than the step height is in the way, not below).
    const Vec3d knee{c.position[0], c.position[1] - height + stepHeight, c.position[2]};
    auto ground = picker_->pick(*s, {knee, {0, -1, 0}}, c.position, 1e6, true);
    if (!ground) return;
    c.position[1] = ground->point[1] + height;
    setCameraAbsolute(c);
}

void ViewerOpenGL::drag(const InputEvent& event)
{
    const double w = std::max(width(), 1), h = std::max(height(), 1);
    switch (navigationMode()) {
    case NavigationMode::None:
        return;
    case NavigationMode::Examine: {
        // From the camera at the press: across the picture turns half round about the up axis,
        // down the picture turns over about the right axis, both through the scene's centre.
        Camera c = dragStart_;
        const double across = double(event.x - pressX_) / w, down = double(event.y - pressY_) / h;
        c.orbit(examineCentre_, dragStart_.up, -across * kPi);
        c.orbit(examineCentre_, c.right(), -down * kPi);
        setCameraAbsolute(c);
        return;
    }
    case NavigationMode::Walk:
    case NavigationMode::Fly: {
        // Up the picture moves forward, across turns; each event moves by its share of the step.
        const double turn = -double(event.x - last_.x) / w * fieldOfView();
        const double forward = -double(event.y - last_.y) / h * navigationStep() * 10;
        if (turn != 0) rotateH(turn);
        if (forward != 0) {
            Camera c = getCameraAbsolute();
            Vec3d dir = c.direction;
            if (navigationMode() == NavigationMode::Walk) dir[1] = 0;   // walking stays level
            dir = vrml::normalized(dir, {0, 0, -1});
            if (forward < 0) dir = {-dir[0], -dir[1], -dir[2]};
            const double distance = clearance(dir, std::abs(forward));
            for (int k = 0; k < 3; ++k) c.position[k] += distance * dir[k];
            setCameraAbsolute(c);
        }
        if (navigationMode() == NavigationMode::Walk) applyGravity();
        return;
    }
    }
}

void ViewerOpenGL::input(const InputEvent& event)
{
    VrmlScene* s = scene();
    if (!s) return;
    const auto [origin, dir] = rayThrough(event.x, event.y);
    const vrml::render::Ray ray{origin, dir};
    const double t = s->getTime();
    std::optional<vrml::render::PickHit> hit;
    // Motion over nothing reactive is common: pick only where it can matter.
    if (event.type != Drag || sensors_->active()) hit = picker_->pick(*s, ray, origin);

    switch (event.type) {
    case Press:
        pressX_ = event.x, pressY_ = event.y;
        pressedAnchor_.reset();
        if (sensors_->pressed(*s, ray, hit, origin, t)) {
            grab_ = 1;
            setCursor(2);
        } else if (VrmlNode* anchor = anchorOf(hit)) {
            // Followed on the release, when the pointer is still over it.
            pressedAnchor_ = anchor->weak_from_this();
            grab_ = 3;
        } else {
            grab_ = 2;   // a navigation drag
            dragStart_ = getCameraAbsolute();
            pushCameraState();
            if (auto box = picker_->bounds(*s, origin))
                for (int k = 0; k < 3; ++k) examineCentre_[k] = (box->first[k] + box->second[k]) / 2;
        }
        break;
    case Drag:
        if (grab_ == 1) sensors_->moved(*s, ray, hit, origin, t);
        else if (grab_ == 2) drag(event);
        break;
    case Release:
        if (grab_ == 1) sensors_->released(*s, hit, origin, t);
        grab_ = 0;
        setCursor(sensors_->over() || anchorOf(hit) ? 1 : 0);
        if (VrmlNodePtr anchor = pressedAnchor_.lock(); anchor && anchorOf(hit) == anchor.get()) {
            pressedAnchor_.reset();
            followAnchor(*anchor);
        }
        break;
    default:   // motion
        sensors_->moved(*s, ray, hit, origin, t);
        setCursor(sensors_->over() || anchorOf(hit) ? 1 : 0);
        break;
    }
    last_ = event;
    requestRedraw();
}
