// Viewer registration with the scene it shows, and the process's current viewer.
#include "vrml/Viewer.h"

#include "vrml/VrmlScene.h"

namespace {
// The one viewer that takes pointer motion; windows make theirs current when they get the focus.
Viewer* currentViewer = nullptr;
}  // namespace

Viewer::Viewer(VrmlScene* scene)
{
    setScene(scene);
}

Viewer::~Viewer()
{
    if (currentViewer == this) currentViewer = nullptr;
    if (scene_) scene_->removeViewer(this);
}

void Viewer::setScene(VrmlScene* scene)
{
    if (scene == scene_) return;
    if (VrmlScene* old = scene_) old->removeViewer(this);
    if (scene) scene->addViewer(this);   // sets scene_
    followed_.reset();
    if (VrmlNode* vp = boundViewpoint()) followed_ = vp->weak_from_this();
    undo_.clear();
}

Viewer* Viewer::getCurrent() { return currentViewer; }

void Viewer::setCurrent() { currentViewer = this; }

bool Viewer::isPrimary() const { return scene_ && scene_->getPrimaryViewer() == this; }

void Viewer::onWorldReloadComplete()
{
    // The nodes are new: the camera stays where the user had it relative to the bound viewpoint,
    // and the undo states point into the old world's coordinates.
    followed_ = std::weak_ptr<VrmlNode>();
    if (VrmlNode* vp = boundViewpoint()) followed_ = vp->weak_from_this();
    undo_.clear();
}
