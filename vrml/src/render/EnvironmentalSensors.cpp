/*
 * Collects the ProximitySensors and VisibilitySensors met during a frame's walk and afterwards
 * updates them from the camera. note() keys each sensor by address, holding a weak reference and
 * up to 64 model matrices, one per path. tell() runs after the walk: each proximity sensor gets
 * the eye position and orientation in the local space of a chosen path, and each visibility sensor
 * asks the caller's visible callback path by path. clear() empties the set before the next walk.
 */
#include "EnvironmentalSensors.h"

#include "vrml/VrmlNodeProximitySensor.h"
#include "vrml/VrmlNodeVisibilitySensor.h"

#include <cmath>

namespace vrml::render {

void EnvironmentalSensors::note(VrmlNode& node, const Matrix4x4& model)
{
    // Other node types leave no entry, so seen_ holds only these two kinds.
    if (!dynamic_cast<VrmlNodeProximitySensor*>(&node) && !dynamic_cast<VrmlNodeVisibilitySensor*>(&node)) return;
    Seen& s = seen_[&node];
    // A weak reference, so a sensor gone from the scene before tell() is skipped rather than kept
    // alive.
    s.node = node.weak_from_this();
    // Paths beyond 64 are dropped, and a path met twice stores its matrix twice.
    if (s.models.size() < 64) s.models.push_back(model);   // enough paths to tell inside from outside
}

bool EnvironmentalSensors::tell(const vrml::Camera& camera, double t,
                                const std::function<bool(const float[3], float, const Matrix4x4&)>& visible)
{
    bool sent = false;
    Matrix4x4 cameraToWorld;
    // A singular view matrix means no sensor is told and false is returned.
    if (!camera.viewing().inverse(cameraToWorld)) return false;
    for (auto& [key, seen] : seen_) {
        const VrmlNodePtr node = seen.node.lock();
        if (!node) continue;
        if (auto* proximity = dynamic_cast<VrmlNodeProximitySensor*>(node.get())) {
            // The first path on which the camera is inside; the first path when it is inside none.
            const Matrix4x4* chosen = nullptr;
            float position[3], chosenPosition[3];
            const float eye[3] = {float(camera.position[0]), float(camera.position[1]), float(camera.position[2])};
            for (const Matrix4x4& model : seen.models) {
                Matrix4x4 toLocal;
                // Singular model matrices are skipped; if every one is, chosen stays null and the
                // sensor is passed over.
                if (!model.inverse(toLocal)) continue;
                toLocal.transformPoint(eye, position);
                // chosenPosition is read only once chosen is set. With paths A outside, B inside
                // and C inside, A is taken first and then replaced by B, which C cannot displace.
                if (!chosen || (proximity->contains(position) && !proximity->contains(chosenPosition))) {
                    chosen = &model;
                    for (int k = 0; k < 3; ++k) chosenPosition[k] = position[k];
                }
            }
            if (!chosen) continue;
            Matrix4x4 toLocal;
            chosen->inverse(toLocal);
            float orientation[4];
            (toLocal * cameraToWorld).getRotation(orientation);
            const bool wasActive = proximity->isActive();
            const VrmlField* before = proximity->getEventOut("position_changed");
            // The old value is cloned because viewerMoved may change the very field object
            // returned.
            const std::unique_ptr<VrmlField> old = before ? before->clone() : nullptr;
            proximity->viewerMoved(t, chosenPosition, orientation);
            const VrmlField* after = proximity->getEventOut("position_changed");
            // An event counts when activity toggles or position_changed differs; a turn of
            // orientation alone is not counted.
            sent |= wasActive != proximity->isActive() || (old && after && !old->equals(*after));
        } else if (auto* visibility = dynamic_cast<VrmlNodeVisibilitySensor*>(node.get())) {
            const float* size = visibility->size();
            // Half the box diagonal gives a bounding sphere: size (2,2,1) gives sqrt(9)/2 = 1.5.
            const float radius = std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]) / 2;
            bool seenNow = false;
            // Once one path is visible, the short-circuit stops further calls to visible.
            for (const Matrix4x4& model : seen.models) seenNow = seenNow || visible(visibility->center(), radius, model);
            const bool wasActive = visibility->isActive();
            visibility->setVisible(t, seenNow);
            sent |= wasActive != visibility->isActive();
        }
    }
    return sent;
}

}  // namespace vrml::render
