// Viewer registration with the scene it shows.
#include "vrml/Viewer.h"

#include "vrml/VrmlScene.h"

Viewer::Viewer(VrmlScene* scene)
{
    setScene(scene);
}

Viewer::~Viewer()
{
    if (scene_) scene_->removeViewer(this);
}

void Viewer::setScene(VrmlScene* scene)
{
    if (scene == scene_) return;
    if (VrmlScene* old = scene_) old->removeViewer(this);
    if (scene) scene->addViewer(this);   // sets scene_
}
